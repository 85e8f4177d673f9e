// Music mode on the main screen, played through the capture device: the
// songs are tones of their own pitch, so the device's bytes say which song
// played and in which order.
#include "../shell/ShellFixture.h"
#include "MusicFixtures.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/device/NullDevice.h"
#include "dialogs/RepeatModeState.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_Volume.h"
#include "platform/Drives.h"
#include "platform/VirtualKeys.h"
#include "settings/AppPaths.h"
#include "shell/ShellState.h"
#include "shell/TagErrorNotice.h"
#include "tags/ID3v2Tag.h"
#include "NoticeReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

using musictest::Codec;
using musictest::Song;

// The shared folder: four songs, one per pitch, sorted as listed.
const std::vector<int> kPitches { 500, 1000, 1500, 2000 };

// A flat-coloured square with sides of `side` pixels, used as the 300-pixel PNG cover whose size
// the tests check on screen.
QImage Cover(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    return image;
}

// Each test builds its own main screen with Open, over a folder of songs written once per suite.
// Sound goes into a capture log through a null device, and Tones, PlayUntil and PumpFor drive the
// event loop and read that log back as pitches. The play, repeat and volume overlays are members,
// and their addresses are installed as the global forms for one test.
class MusicPlayerTest : public ShellFixture {
protected:
    // The four songs cover the tag cases the tests check: an MP3 with a title, an empty artist and
    // a PNG cover, an untagged WAV, a WMA with Korean title and artist, and an untagged MP3. Their
    // names sort in pitch order, so row n plays kPitches[n]. A failed ASSERT_TRUE here leaves this
    // function early.
    static void SetUpTestSuite()
    {
        songs_ = new QTemporaryDir;
        const QString d = songs_->path();
        const QByteArray png = musictest::ImageBytes(Cover(300), "PNG");
        ASSERT_TRUE(musictest::WriteSong(d + "/1.mp3", { Codec::Mp3, 500, 0.4, "Love", "", "image/png", png }));
        ASSERT_TRUE(musictest::WriteSong(d + "/2.wav", { Codec::Wave, 1000, 0.4 }));
        ASSERT_TRUE(musictest::WriteSong(d + "/3.wma", { Codec::Wma, 1500, 0.4, "바람", "가수" }));
        ASSERT_TRUE(musictest::WriteSong(d + "/4.mp3", { Codec::Mp3, 2000, 0.4 }));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder and its songs.
        delete songs_;
        songs_ = nullptr;
    }

    void SetUp() override
    {
        ShellFixture::SetUp();
        // The screen reaches its overlays through these globals, so each test gets fresh forms.
        frmTouchPlayPauseStop = &playPause_;
        frmRepeatMode = &repeat_;
        frmTouchVolume = &volume_;
    }
    void TearDown() override
    {
        // The screen is destroyed first. The globals are then cleared, because the forms they
        // point at are members that die with this fixture.
        screen_.reset();
        frmTouchPlayPauseStop = nullptr;
        frmRepeatMode = nullptr;
        frmTouchVolume = nullptr;
        ShellFixture::TearDown();
    }

    // A main screen whose music folder is `folder`, playing into the capture device.
    void Open(const QString& folder, int repeatMode, const std::function<void(TSettings&)>& change = {})
    {
        // Defaults for every test: mode-4 album art (the 256-pixel square at 1644, 596), no
        // reflection and no per-song background. The `change` callback runs last and can override
        // any of them.
        screen_ = Create([&](TSettings& s) {
            s.AudioFolder.Set(folder);
            s.AudioRepeatMode = repeatMode;
            s.ShowAlbumArt = -1;
            s.AlbumArtMode = 4;
            s.Reflection = 0;
            s.ShowFolderBackground = 0;
            // A folder without pictures: usable, so no message at the start.
            s.BackgroundImageFolder.Set(songs_->path());
            if (change)
                change(s);
        });
        // A fresh log for each Open, so tones from an earlier screen in the same test are not
        // counted.
        log_ = std::make_shared<audio::device::CaptureLog>();
        // Every device the output opens is a null device writing into the log. The lambda holds
        // its own copy of the shared pointer, so a device keeps its log even after a later Open
        // replaces log_.
        screen_->DXAudioOut1->DeviceOpener = [log = log_](const audio::device::DeviceEntry&, int,
                                                          std::unique_ptr<audio::device::SoundDevice>& device) {
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        // Before any run: the playback thread reads the handler.
        const audio::TNotifyEvent heard = screen_->DXAudioOut1->OnNextStarted;
        // The previous handler still runs first. The wrapper then adds a row started without a new
        // run, which PlayUntil's run-number check cannot see.
        screen_->DXAudioOut1->OnNextStarted = [this, heard](audio::TComponent* sender) {
            heard(sender);
            if (rowsHeard_)
                rowsHeard_->push_back(CurrentTrack);
        };
    }

    // The songs are 44.1 kHz stereo, so the log is read as two interleaved channels.
    std::vector<int> Tones() const { return musictest::TonesIn(log_->Bytes(), 2, 44100, kPitches); }

    // Runs the event loop until the device has played `count` songs whole
    // (one more has begun), recording the row of every song started: by a
    // new run of the output, or heard following the one before without a gap.
    std::vector<int> PlayUntil(size_t count, std::vector<int>* rows = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        // A changed run number marks a song started by a new run of the output.
        std::uint64_t run = screen_->DXAudioOut1->RunNumber();
        // The row already playing is the first entry.
        if (rows)
            rows->push_back(CurrentTrack);
        // While this is set, the OnNextStarted wrapper also appends to rows.
        rowsHeard_ = rows;
        // Waits for count + 1 tones, because the last stretch in the log is counted even while it
        // still sounds; only once the next song has begun is the count-th one known to be whole.
        // Gives up after 20 s.
        while (Tones().size() <= count && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The short sleep leaves time to the playback thread between event passes.
            QThread::msleep(2);
            if (rows && screen_->DXAudioOut1->RunNumber() != run) {
                run = screen_->DXAudioOut1->RunNumber();
                rows->push_back(CurrentTrack);
            }
        }
        // Cleared before returning, because the handler outlives this call and rows may be a local
        // of the caller.
        rowsHeard_ = nullptr;
        std::vector<int> tones = Tones();
        // Tones beyond count, including the one that ended the wait, are dropped. After a timeout
        // fewer come back and the caller's comparison fails.
        tones.resize(std::min(tones.size(), count));
        return tones;
    }

    // Runs events for ms milliseconds whatever plays. For example, 250 ms lets a song's 0.1 s of
    // silence pass and about 15 windows of its tone be heard.
    void PumpFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

    void Key(int key)
    {
        int k = key;
        screen_->FormKeyDown(k, Qt::NoModifier);
    }

    // Shared by all tests of the suite; tests only read or copy its songs.
    static QTemporaryDir* songs_;
    TfrmTouchPlayPauseStop playPause_;
    TfrmRepeatMode repeat_;
    TfrmTouchVolume volume_;
    std::unique_ptr<TfrmKivora> screen_;
    std::shared_ptr<audio::device::CaptureLog> log_;
    // PlayUntil's record of the rows started (UI thread).
    std::vector<int>* rowsHeard_ = nullptr;
};

QTemporaryDir* MusicPlayerTest::songs_ = nullptr;

// Mode 2 plays the rows in order and wraps. After row 3 (LastTrack, the last of four) comes row 0
// again, so six songs give the four pitches, then 500 and 1000.
TEST_F(MusicPlayerTest, AllInOrderPlaysEveryRowAndStartsAgain)
{
    Open(songs_->path(), 2);
    screen_->StartMusic();
    EXPECT_EQ(ScreenMode, 2);
    EXPECT_EQ(LastTrack, 3);
    EXPECT_EQ(PlayUntil(6), (std::vector<int> { 500, 1000, 1500, 2000, 500, 1000 }));
    EXPECT_EQ(log_->Format().Channels, 2);
}

TEST_F(MusicPlayerTest, ThisSongOnlyRepeatsRowZeroAndTheKeysReplayIt)
{
    // Mode 1 replays row 0. Right then Left moves to row 1 and back, so only 500 is ever heard.
    Open(songs_->path(), 1);
    screen_->StartMusic();
    EXPECT_EQ(PlayUntil(2), (std::vector<int> { 500, 500 }));
    Key(vk::Right);
    Key(vk::Left);
    EXPECT_EQ(CurrentTrack, 0);
    EXPECT_EQ(PlayUntil(4), (std::vector<int> { 500, 500, 500, 500 }));
}

TEST_F(MusicPlayerTest, ShufflePlaysTheRowsItDraws)
{
    // rows holds the row of each song started, so the i-th tone must be the pitch of the i-th row
    // drawn; shuffle's actual order is not fixed.
    Open(songs_->path(), 3);
    std::vector<int> rows;
    screen_->StartMusic();
    const std::vector<int> tones = PlayUntil(6, &rows);
    ASSERT_GE(rows.size(), 6u);
    for (size_t i = 0; i < tones.size(); ++i)
        EXPECT_EQ(tones[i], kPitches[size_t(rows[i])]) << "song " << i;
}

TEST_F(MusicPlayerTest, TrackKeysWrapAroundBothWays)
{
    Open(songs_->path(), 2);
    screen_->StartMusic();
    Key(vk::Left); // from row 0 back to the last row
    EXPECT_EQ(CurrentTrack, 3);
    // 250 ms lets row 3 sound long enough to be counted before the next key cuts it.
    PumpFor(250);
    Key(vk::Right); // from the last row on to row 0
    EXPECT_EQ(CurrentTrack, 0);
    PumpFor(250);
    Key(vk::MediaNextTrack);
    EXPECT_EQ(CurrentTrack, 1);
    Key(vk::MediaPrevTrack);
    EXPECT_EQ(CurrentTrack, 0);
    // The first song was cut before it sounded, and so was row 1; the
    // device heard the rest in order.
    EXPECT_EQ(PlayUntil(4), (std::vector<int> { 2000, 500, 500, 1000 }));
}

TEST_F(MusicPlayerTest, EscapeStopsAndRightInIdlePlaysTheNextSongWithoutMusicMode)
{
    Open(songs_->path(), 2);
    screen_->StartMusic();
    PumpFor(250);
    // Escape leaves music mode, stops output and hides the strip; the log then stays the same size
    // for 300 ms.
    Key(vk::Escape);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen_->DXAudioOut1->Playing);
    EXPECT_TRUE(screen_->imgBlock->isHidden());
    const qsizetype heard = log_->Bytes().size();
    PumpFor(300);
    EXPECT_EQ(log_->Bytes().size(), heard);

    // The log is cleared so that PlayUntil counts only what Right starts: row 1, then row 2, while
    // the screen stays idle.
    log_->Clear();
    Key(vk::Right);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_EQ(CurrentTrack, 1);
    EXPECT_EQ(PlayUntil(2), (std::vector<int> { 1000, 1500 }));
    EXPECT_EQ(ScreenMode, 0);
}

TEST_F(MusicPlayerTest, NowPlayingAndPicturesPerSong)
{
    Open(songs_->path(), 2);
    screen_->StartMusic();
    struct Case {
        int row;
        const char* text;
        bool cover;
    };
    // Each row is played directly. The caption and NowPlaying join title and artist with " | " or
    // fall back to the file name, and the album-art image replaces the music picture only for the
    // PNG cover.
    const Case cases[] = {
        { 0, "Love | ", true },        // an empty artist leaves the separator and its blank
        { 1, "2.wav", false },         // a WAV: its name and the music picture
        { 2, "바람 | 가수", false },    // WMA tags, no album art
        { 3, "4.mp3", false },         // no tag: the file name
        { 0, "Love | ", true },        // the PNG cover comes back after songs without one
    };
    for (const Case& c : cases) {
        CurrentTrack = c.row;
        screen_->PlayTrack(c.row);
        EXPECT_EQ(NowPlaying, QString::fromUtf8(c.text)) << c.row;
        EXPECT_EQ(screen_->sLabelFXAudioFile->Caption(), QString::fromUtf8(c.text));
        EXPECT_EQ(screen_->sLabelFXAudioFile->x(), 40);
        EXPECT_EQ(screen_->imgMusic->isHidden(), c.cover) << c.row;
        EXPECT_EQ(!screen_->imgAlbumArt->isHidden(), c.cover) << c.row;
        if (c.cover) {
            EXPECT_EQ(screen_->imgAlbumArt->PictureSize(), QSize(300, 300));
        }
    }
    // The strip and its icons at their documented places.
    EXPECT_EQ(screen_->imgBlock->geometry(), QRect(0, 872, 1920, 208));
    EXPECT_EQ(screen_->imgPlay->pos(), QPoint(1752, 912));
    EXPECT_FALSE(screen_->imgPlay->isHidden());
    EXPECT_EQ(screen_->imgRepeatAllNormal->pos(), QPoint(1604, 912));
    EXPECT_FALSE(screen_->imgRepeatAllNormal->isHidden());
    // The mode-4 cover sits 20 pixels from the right edge and 20 above the strip: 1920 - 20 - 256
    // = 1644 and 872 - 20 - 256 = 596.
    EXPECT_EQ(screen_->imgAlbumArt->geometry(), QRect(1644, 596, 256, 256));
}

// A song named in code page 949 (a USB stick from an older Korean system)
// plays and shows its name in Korean; a title with a right-to-left override
// shows as text.
TEST_F(MusicPlayerTest, OddNamesPlayAndNamesAndTagsShowAsText)
{
    QTemporaryDir dir;
    // The title carries U+202E; the caption checked below shows the same text with that character
    // left out.
    ASSERT_TRUE(musictest::WriteSong(dir.path() + "/b.mp3",
                                     { Codec::Mp3, 1000, 0.4, QString::fromUtf8("rtl \u202Egnp.4pm evil"), {} }));
    ASSERT_TRUE(musictest::WriteSong(dir.path() + "/made.wav", { Codec::Wave, 500, 0.4 }));
    // The raw-byte name is made by renaming through the C library, outside Qt's file name
    // encoding.
    const QByteArray odd = QFile::encodeName(dir.path()) + "/\xB3\xEB\xB7\xA1.wav"; // "노래"
    ASSERT_EQ(::rename(QFile::encodeName(dir.path() + "/made.wav").constData(), odd.constData()), 0);
    Open(dir.path(), 1);
    DialogScript script = Script();
    // StartMusic may show dialogs; an empty Unexpected list means it showed none.
    script.Run({}, [this] { screen_->StartMusic(); });
    EXPECT_TRUE(script.Unexpected().empty());
    // Two rows: the MP3 and the renamed WAV.
    ASSERT_EQ(LastTrack, 1);
    EXPECT_EQ(screen_->sLabelFXAudioFile->Caption(), QStringLiteral("rtl gnp.4pm evil | "));
    CurrentTrack = 1;
    screen_->PlayTrack(1);
    EXPECT_EQ(screen_->sLabelFXAudioFile->Caption(), QString::fromUtf8("노래.wav"));
    // Played, and again, as this song repeats.
    const std::vector<int> tones = PlayUntil(3);
    // At least two of the first three tones are the WAV's, because mode 1 repeats the row.
    EXPECT_GE(std::count(tones.begin(), tones.end(), 500), 2);
    // Qt cannot name what it would have to remove.
    ::unlink(odd.constData());
}

TEST_F(MusicPlayerTest, ALongTitleStopsShortOfTheRepeatIcon)
{
    QTemporaryDir dir;
    const QString title = QString::fromUtf8("비 오는 날 창가에 앉아 오래된 편지를 다시 읽는 밤의 노래 (2024 리마스터)");
    ASSERT_TRUE(musictest::WriteSong(dir.filePath("long.mp3"),
                                     { Codec::Mp3, 500, 0.4, title, QString::fromUtf8("한강 트리오와 친구들") }));
    Open(dir.path(), 2, [&](TSettings& s) { s.BackgroundImageFolder.Set(dir.path()); });
    screen_->StartMusic();
    const QString caption = screen_->sLabelFXAudioFile->Caption();
    EXPECT_EQ(NowPlaying, title + QString::fromUtf8(" | 한강 트리오와 친구들"));
    // A caption too long for the strip ends in an ellipsis (U+2026) and is otherwise a prefix of
    // NowPlaying. Its right edge stays at least 20 pixels left of the repeat icon at 1604, yet
    // within 120 pixels of that limit.
    EXPECT_TRUE(caption.endsWith(QChar(0x2026))) << caption.toStdString();
    EXPECT_TRUE(NowPlaying.startsWith(caption.chopped(1))) << caption.toStdString();
    EXPECT_LE(screen_->sLabelFXAudioFile->geometry().right(), 1604 - 20);
    EXPECT_GT(screen_->sLabelFXAudioFile->geometry().right(), 1604 - 20 - 120); // not cut far shorter than needed
}

TEST_F(MusicPlayerTest, AlbumArtPlacesByMode)
{
    struct Case {
        int mode;
        bool reflection;
        QRect cover;      // empty: hidden
        QRect mirror;     // empty: hidden
    };
    // Mode 2 centres the cover: (1920 - 300) / 2 = 810 and (1080 - 300) / 2 = 390. With reflection
    // the cover square is hidden and a mirror image 100 pixels taller, starting 50 higher, is
    // shown instead. Modes 3 and 4 put a 256 square 20 pixels from the left or right edge, and its
    // 350-high mirror ends at 852, like the square.
    const Case cases[] = {
        { 1, false, QRect(0, 0, 1920, 1080), {} },
        { 2, false, QRect(810, 390, 300, 300), {} },
        { 2, true, {}, QRect(810, 340, 300, 400) },
        { 3, false, QRect(20, 596, 256, 256), {} },
        { 3, true, {}, QRect(20, 502, 256, 350) },
        { 4, true, {}, QRect(1644, 502, 256, 350) },
    };
    for (const Case& c : cases) {
        // Each case opens a new screen, which destroys the previous one; Escape at the end stops
        // its music first.
        Open(songs_->path(), 2, [&](TSettings& s) {
            s.AlbumArtMode = c.mode;
            s.Reflection = c.reflection ? -1 : 0;
        });
        screen_->StartMusic();
        const QRect cover = screen_->imgAlbumArt->isHidden() ? QRect() : screen_->imgAlbumArt->geometry();
        const QRect mirror = screen_->AdvReflectionImage1->isHidden() ? QRect() : screen_->AdvReflectionImage1->geometry();
        EXPECT_EQ(cover, c.cover) << "mode " << c.mode << " reflection " << c.reflection;
        EXPECT_EQ(mirror, c.mirror) << "mode " << c.mode << " reflection " << c.reflection;
        // The background image shows only in modes 3 and 4.
        EXPECT_EQ(screen_->imgBack->isHidden(), c.mode < 3) << "mode " << c.mode;
        Key(vk::Escape);
    }
}

// Songs of today's players: each plays, shows its Korean title and artist
// from its own tags, keeps its album, and shows its cover with the
// reflection as an MP3's cover is shown.
TEST_F(MusicPlayerTest, NewerFormatsPlayWithTheirTagsAndCover)
{
    const struct {
        Codec codec;
        const char* name;
    } songs[] = {
        { Codec::Flac, "노래.flac" }, { Codec::Vorbis, "노래.ogg" }, { Codec::Opus, "노래.opus" },
        { Codec::Aac, "노래.m4a" },   { Codec::Alac, "노래.m4a" },   { Codec::WavPack, "노래.wv" },
    };
    const QByteArray png = musictest::ImageBytes(Cover(300), "PNG");
    const QString title = QString::fromUtf8("겨울 바람"), artist = QString::fromUtf8("가수"),
                  album = QString::fromUtf8("첫 앨범");
    for (const auto& song : songs) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + QString::fromUtf8(song.name);
        ASSERT_TRUE(musictest::WriteSong(path, { song.codec, 1000, 0.4, title, artist, "image/png", png, album }))
            << song.name;
        // WavPack has no cover, so it shows the music picture and no mirror. The other five show
        // the PNG the way mode 2 with reflection shows it.
        const bool cover = musictest::CarriesCover(song.codec);
        Open(dir.path(), 1, [](TSettings& s) {
            s.AlbumArtMode = 2;
            s.Reflection = -1;
        });
        screen_->StartMusic();
        // Music mode hides the music picture on entering; the song shown again decides.
        CurrentTrack = 0;
        screen_->PlayTrack(0);
        const QString shown = title + " | " + artist;
        EXPECT_EQ(NowPlaying, shown) << song.name;
        EXPECT_EQ(screen_->sLabelFXAudioFile->Caption(), shown) << song.name;
        // The album, written by ffmpeg in each format's own tags, is read back through the same
        // accessor for all six.
        EXPECT_EQ(screen_->WMIn1->Id3v2Tags().Album(), album) << song.name;
        EXPECT_EQ(screen_->imgMusic->isHidden(), cover) << song.name;
        const QRect mirror = screen_->AdvReflectionImage1->isHidden() ? QRect() : screen_->AdvReflectionImage1->geometry();
        EXPECT_EQ(mirror, cover ? QRect(810, 340, 300, 400) : QRect()) << song.name;
        if (cover) {
            EXPECT_EQ(screen_->imgAlbumArt->PictureSize(), QSize(300, 300)) << song.name;
        }
        // One whole song is enough: mode 1 repeats it, and the repeat's start ends the first tone.
        const std::vector<int> tones = PlayUntil(1);
        EXPECT_EQ(tones, std::vector<int> { 1000 }) << song.name;
        Key(vk::Escape);
    }
}

TEST_F(MusicPlayerTest, MusicAfterTheRadioTakesBackItsStrip)
{
    Open(songs_->path(), 2);
    // The label is centred vertically in the strip. For a 40-pixel label: 872 + (208 - 40) / 2 =
    // 956.
    screen_->imgBlock->setGeometry(0, 700, 1920, 380); // where the radio's strip may have been
    screen_->StartMusic();
    EXPECT_EQ(screen_->imgBlock->geometry(), QRect(0, 872, 1920, 208));
    EXPECT_EQ(screen_->imgAlbumArt->geometry(), QRect(1644, 596, 256, 256));
    const QRect label = screen_->sLabelFXAudioFile->geometry();
    EXPECT_EQ(label.top(), 872 + (208 - label.height()) / 2);
}

TEST_F(MusicPlayerTest, ASettingsChangeInMusicModeMovesTheCoverAtOnce)
{
    Open(songs_->path(), 1);
    screen_->StartMusic();
    EXPECT_EQ(screen_->imgAlbumArt->geometry(), QRect(1644, 596, 256, 256));
    Settings.AlbumArtMode = 3;
    Settings.Reflection = -1;
    // Applies mode 3 with reflection while music plays.
    screen_->RelayoutAlbumArt();
    EXPECT_TRUE(screen_->imgAlbumArt->isHidden());
    EXPECT_FALSE(screen_->AdvReflectionImage1->isHidden());
    EXPECT_EQ(screen_->AdvReflectionImage1->geometry(), QRect(20, 502, 256, 350));
    // The playing song's 300-pixel cover, scaled to the small square.
    EXPECT_EQ(screen_->AdvReflectionImage1->Picture().size(), QSize(256, 256));
    EXPECT_TRUE(screen_->imgMusic->isHidden());
}

TEST_F(MusicPlayerTest, SpacePausesAndResumesWithTheOverlay)
{
    Open(songs_->path(), 1);
    Key(vk::Space); // no song yet: nothing happens
    EXPECT_FALSE(MusicPlaying);
    EXPECT_TRUE(screen_->imgPlay->isHidden());
    EXPECT_TRUE(screen_->imgPause->isHidden());

    screen_->StartMusic();
    // 200 ms in, the first song is sounding when Space pauses it.
    PumpFor(200);
    Key(vk::Space);
    EXPECT_FALSE(MusicPlaying);
    EXPECT_EQ(PlayPauseState, 2);
    EXPECT_FALSE(screen_->imgPause->isHidden());
    EXPECT_TRUE(screen_->imgPlay->isHidden());
    // The overlay is centred over a 128-pixel region starting at the play icon's x of 1752, plus
    // one. A 328-wide overlay gives 1 + 1752 - 100 = 1653.
    EXPECT_EQ(PlayPauseLeft, 1 + 1752 - (playPause_.width() - 128) / 2);
    // No bytes reach the device while paused; after play/pause the log grows again.
    const qsizetype paused = log_->Bytes().size();
    PumpFor(300);
    EXPECT_EQ(log_->Bytes().size(), paused);

    Key(vk::MediaPlayPause);
    EXPECT_TRUE(MusicPlaying);
    EXPECT_EQ(PlayPauseState, 1);
    EXPECT_FALSE(screen_->imgPlay->isHidden());
    EXPECT_TRUE(screen_->imgPause->isHidden());
    PumpFor(300);
    EXPECT_GT(log_->Bytes().size(), paused);
}

// A key the overlay in front has no use for closes it at once and acts on
// the screen below: the next-track key 0.3 s into each overlay.
TEST_F(MusicPlayerTest, AKeyAnOverlayDoesNotUseClosesItAndActsBelow)
{
    Open(songs_->path(), 1);
    screen_->StartMusic();
    struct Case {
        const char* name;
        int opener;
        toolkit::Form* overlay;
    };
    const std::vector<Case> cases {
        { "play/pause", vk::Space, &playPause_ },
        { "repeat mode", '3', &repeat_ },
        { "volume", vk::Down, &volume_ },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t run = screen_->DXAudioOut1->RunNumber();
        toolkit::Form* hadKeys = nullptr;
        // The single shot fires while the overlay is up, 300 ms after Key opens it, and presses
        // Right in whichever window holds the keys. Key is expected back in under 600 ms, once the
        // overlay has closed.
        QTimer::singleShot(300, screen_.get(), [&] {
            hadKeys = toolkit::Form::KeyWindow(*screen_);
            hadKeys->PressKey(vk::Right);
        });
        QElapsedTimer clock;
        clock.start();
        Key(c.opener);
        EXPECT_LT(clock.elapsed(), 600);
        EXPECT_EQ(hadKeys, c.overlay);
        QElapsedTimer wait;
        wait.start();
        // Right should start the next song, so the run number changes within a second.
        while (screen_->DXAudioOut1->RunNumber() == run && wait.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_GT(screen_->DXAudioOut1->RunNumber(), run) << "the next-track key did not start a song";
        EXPECT_TRUE(MusicPlaying);
        EXPECT_FALSE(c.overlay->isVisible());
    }
}

TEST_F(MusicPlayerTest, RepeatKeyAdvancesTheModeAndKeepsItInTheSettings)
{
    Open(songs_->path(), 2);
    screen_->StartMusic();
    // '3' and F3 each advance the mode one step, with 3 wrapping to 1, and the settings keep the
    // new mode.
    Key('3');
    EXPECT_EQ(RepeatMode, 3);
    EXPECT_EQ(Settings.AudioRepeatMode, 3);
    EXPECT_FALSE(screen_->imgRepeatAllShuffle->isHidden());
    EXPECT_TRUE(screen_->imgRepeatAllNormal->isHidden());
    Key(vk::F3);
    EXPECT_EQ(RepeatMode, 1);
    EXPECT_FALSE(screen_->imgRepeatOne->isHidden());
    EXPECT_TRUE(screen_->imgRepeatAllShuffle->isHidden());
}

TEST_F(MusicPlayerTest, ARepeatModeChangedWhileTheNextSongIsOpenedAheadChoosesItAgain)
{
    QTemporaryDir dir;
    // Long enough for the overlay to fade before the first song ends.
    ASSERT_TRUE(musictest::WriteSong(dir.path() + "/1.wav", { Codec::Wave, 500, 3.5 }));
    ASSERT_TRUE(musictest::WriteSong(dir.path() + "/2.wav", { Codec::Wave, 1000, 3.5 }));
    Open(dir.path(), 1);
    screen_->StartMusic();
    // In its last seconds: row 0 again is waiting to follow by now.
    PumpFor(900);
    // The mode moves from 1 to 2 while row 0 waits to follow. The player chooses again, so row 1
    // follows.
    Key('3');
    EXPECT_EQ(RepeatMode, 2);
    EXPECT_EQ(PlayUntil(2), (std::vector<int> { 500, 1000 }));
}

TEST_F(MusicPlayerTest, VolumeOverlayOnTheStartMonitor)
{
    Open(songs_->path(), 2);
    // VolumeLevel holds the left and right levels; the overlay receives 120 and Up raises it.
    VolumeLevel = { 120, 120 };
    DialogScript script({ &volume_ });
    TTouchVolume seen;
    // When the volume overlay shows, its input is captured, then Up and Escape are pressed in it.
    // The new level's low byte becomes both channels' level.
    script.Run({ { &volume_, [&] { seen = TouchVolume; }, [this] {
                      volume_.PressKey(vk::Up);
                      volume_.PressKey(vk::Escape);
                  } } },
               [this] { Key(vk::Down); });
    EXPECT_EQ(seen.Title, QString::fromUtf8("소리 크기"));
    EXPECT_EQ(seen.Volume, 120);
    EXPECT_EQ(seen.MonitorWidth, 1920);
    // The overlay's alpha is 210 with transparency on and 255 otherwise.
    EXPECT_EQ(seen.Alpha, IsOn(Settings.Transparency) ? 210 : 255);
    EXPECT_EQ(VolumeLevel.Left, TouchVolume.Volume & 0xFF);
    EXPECT_GT(VolumeLevel.Left, 120);
    EXPECT_EQ(VolumeLevel.Right, VolumeLevel.Left);
}

TEST_F(MusicPlayerTest, RowsThatCannotPlayAreSkippedWithoutABox)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // The temporary QFile creates an empty file and is destroyed at the end of the statement.
    QFile(d + "/a.mp3").open(QIODevice::WriteOnly); // 0 bytes
    {
        // Scoped so each file is closed, with its bytes written, before the folder is scanned.
        QFile f(d + "/b.mp3");
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("this is a letter, not a song. ").repeated(200));
        QFile w(d + "/c.wav");
        w.open(QIODevice::WriteOnly);
        w.write(QByteArray("RIFF\x10\0\0\0WAVEfmt \x02\0\0\0\x01\0", 22));
        QFile g(d + "/g.wma");
        g.open(QIODevice::WriteOnly);
        g.write(QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8) + QByteArray(3000, '\x5A'));
        QFile x(d + "/d.mp3x");
        x.open(QIODevice::WriteOnly);
        x.write("x");
    }
    QFile::copy(songs_->path() + "/3.wma", d + "/e.wma");
    QFile::copy(songs_->path() + "/2.wav", d + "/f.wav");
    // Rows sort as a, b, c, d.mp3x, e, f, g: seven rows, so LastTrack is 6. The first four fail
    // without a box, and e.wma, row 4, is the first that plays.
    Open(d, 2);
    DialogScript script = Script();
    script.Run({}, [this] { screen_->StartMusic(); });
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_EQ(LastTrack, 6);
    EXPECT_EQ(CurrentTrack, 4);
    EXPECT_EQ(ScreenMode, 2);
    // f.wav goes away while e.wma plays: the lap goes on with what is left.
    QFile::remove(d + "/f.wav");
    script.Run({}, [this] { PlayUntil(3); });
    EXPECT_TRUE(script.Unexpected().empty());
    const std::vector<int> tones = Tones();
    ASSERT_GE(tones.size(), 3u);
    // With f.wav gone, and g.wma and rows 0 to 3 failing, each lap comes back to e.wma: three
    // tones of 1500.
    EXPECT_EQ(std::vector<int>(tones.begin(), tones.begin() + 3), (std::vector<int> { 1500, 1500, 1500 }));
}

TEST_F(MusicPlayerTest, AFolderOfRowsThatAllFailEndsInIdleWithTheMessage)
{
    QTemporaryDir dir;
    QFile(dir.path() + "/a.mp3").open(QIODevice::WriteOnly);
    QFile(dir.path() + "/b.wav").open(QIODevice::WriteOnly);
    QFile(dir.path() + "/c.wmax").open(QIODevice::WriteOnly);
    // Three rows, none playable, in shuffle mode: one message and back to idle.
    Open(dir.path(), 3);
    std::string said;
    DialogScript script = Script();
    EXPECT_EQ(script.Run({ Message(&said) }, [this] { screen_->StartMusic(); }), 1);
    EXPECT_EQ(said, "내용이 비어 있거나 찾을 수 없는 폴더입니다!");
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen_->DXAudioOut1->Playing);
    // The keys meet the same lap, once per press, and come back.
    EXPECT_EQ(script.Run({ Message(&said) }, [this] { Key(vk::Right); }), 1);
    EXPECT_EQ(ScreenMode, 0);
}

TEST_F(MusicPlayerTest, StartMessages)
{
    struct Case {
        const char* folder;
        const char* message;
    };
    QTemporaryDir empty;
    const QString emptyPath = empty.path();
    // Blank text, a path that does not exist and an existing empty folder (the nullptr case) each
    // give their own message, and the screen stays idle.
    const Case cases[] = {
        { "  ", "음악 폴더를 하나 고르세요!" },
        { "/no/such/music/folder", "음악 폴더를 찾을 수 없습니다!" },
        { nullptr, "내용이 비어 있거나 찾을 수 없는 폴더입니다!" },
    };
    for (const Case& c : cases) {
        Open(c.folder ? QString::fromUtf8(c.folder) : emptyPath, 2);
        std::string said;
        DialogScript script = Script();
        EXPECT_EQ(script.Run({ Message(&said) }, [this] { screen_->StartMusic(); }), 1);
        EXPECT_EQ(said, c.message);
        EXPECT_TRUE(script.Unexpected().empty());
        EXPECT_EQ(ScreenMode, 0);
    }
}

TEST_F(MusicPlayerTest, AMissingBackgroundFolderIsMentionedOnlyWithAPicturePerSong)
{
    struct Row {
        std::int32_t perSongBackground;
        int messages;
    };
    // With FlagOff a missing background folder is not mentioned; with FlagOn it gets one message.
    for (const Row r : { Row { FlagOff, 0 }, Row { FlagOn, 1 } }) {
        SCOPED_TRACE(r.perSongBackground);
        Open(songs_->path(), 2, [&](TSettings& s) {
            s.BackgroundImageFolder.Set({});
            s.ShowFolderBackground = r.perSongBackground;
        });
        std::string said;
        std::vector<Expected> expected;
        if (r.messages)
            expected.push_back(Message(&said));
        DialogScript script = Script();
        EXPECT_EQ(script.Run(std::move(expected), [this] { screen_->StartMusic(); }), r.messages);
        EXPECT_TRUE(script.Unexpected().empty());
        EXPECT_EQ(said, r.messages ? "배경 이미지를 찾을 수 없습니다!" : "");
        // The music starts either way.
        EXPECT_EQ(ScreenMode, 2);
        EXPECT_TRUE(screen_->DXAudioOut1->Playing);
    }
}

TEST_F(MusicPlayerTest, BackgroundFolderChangesWithEverySong)
{
    QTemporaryDir pictures;
    // Two solid JPEGs, green and blue. The pixel at (32, 18), their centre, is compared against
    // thresholds because JPEG does not keep exact colours.
    for (const char* name : { "a.jpg", "b.jpg" }) {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(name[0] == 'a' ? Qt::green : Qt::blue);
        ASSERT_TRUE(image.save(pictures.filePath(name), "JPEG"));
    }
    Open(songs_->path(), 2, [&](TSettings& s) {
        s.ShowFolderBackground = -1;
        s.BackgroundImageFolder.Set(pictures.path());
    });
    DialogScript script = Script();
    script.Run({}, [this] { screen_->StartMusic(); });
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_EQ(BackgroundCount, 2);
    // With two images only the second row of the list is ever drawn.
    const bool secondIsBlue = screen_->ListViewBackground.Row(1).Path.endsWith("b.jpg");
    for (int i = 0; i < 3; ++i) {
        // Every Right changes song, and the same second picture stays drawn.
        Key(vk::Right);
        const QColor shown = screen_->imgBack->Picture().pixelColor(32, 18);
        EXPECT_EQ(shown.blue() > 200, secondIsBlue);
        EXPECT_EQ(shown.green() > 200, !secondIsBlue);
        EXPECT_TRUE(screen_->imgMusic->isHidden());
    }
}

TEST_F(MusicPlayerTest, APickedSongRepeatsInEveryMode)
{
    // A picked file is a list of one row, so shuffle and all-in-order repeat it as well.
    for (int mode : { 1, 2, 3 }) {
        Open(songs_->path(), mode);
        RepeatMode = mode;
        screen_->OpenPickedFile(songs_->path() + "/2.wav", ".wav");
        EXPECT_EQ(ScreenMode, 2);
        EXPECT_EQ(LastTrack, 0);
        EXPECT_EQ(PlayUntil(2), (std::vector<int> { 1000, 1000 })) << "mode " << mode;
        Key(vk::Escape);
    }
}

TEST_F(MusicPlayerTest, ScanFolderTakesAudioFilesOfTheFolderOnly)
{
    QTemporaryDir dir;
    // Audio rows are mp3, wma and mp3x in any case. A text file, a name without an extension and a
    // file in a subfolder are left out.
    for (const char* name : { "a.mp3", "B.WMA", "c.txt", "x.MP3X", "noext", "d/e.mp3" }) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    Open(songs_->path(), 2);
    // With or without a trailing slash, the Folder column ends in exactly one slash, and Ext is
    // lower case without the dot.
    for (const QString& folder : { dir.path(), dir.path() + "/" }) {
        screen_->ScanFolder(folder, 2);
        EXPECT_EQ(LastTrack, 2);
        // A scan only fills the list; no row is current yet.
        EXPECT_EQ(CurrentTrack, -1);
        ASSERT_EQ(screen_->ListView1.Count(), 3);
        const QStringList expected[] = { { dir.path() + "/a.mp3", dir.path() + "/", "a.mp3", "mp3" },
                                         { dir.path() + "/B.WMA", dir.path() + "/", "B.WMA", "wma" },
                                         { dir.path() + "/x.MP3X", dir.path() + "/", "x.MP3X", "mp3x" } };
        for (int row = 0; row < 3; ++row) {
            const TPlayListRow& r = screen_->ListView1.Row(row);
            EXPECT_EQ((QStringList { r.Path, r.Folder, r.Name, r.Ext }), expected[row]);
        }
    }
    std::string said;
    DialogScript script = Script();
    // A missing folder shows the empty-folder message and leaves an empty list with LastTrack -1.
    EXPECT_EQ(script.Run({ Message(&said) }, [&] { screen_->ScanFolder(dir.path() + "/missing", 2); }), 1);
    EXPECT_EQ(said, "내용이 비어 있거나 찾을 수 없는 폴더입니다!");
    EXPECT_EQ(LastTrack, -1);
    EXPECT_EQ(screen_->ListView1.Count(), 0);
}

TEST_F(MusicPlayerTest, ScanBackgroundFolder)
{
    QTemporaryDir withPictures, without;
    for (const char* name : { "A.JPG", "b.jpg", "c.png" })
        QFile(withPictures.filePath(name)).open(QIODevice::WriteOnly);
    struct Case {
        QString folder;
        bool result;
        int count;
    };
    // An empty setting and a missing folder fail, while an existing folder succeeds even with no
    // pictures. JPG counts in any case and PNG does not: 2 of the three files.
    const Case cases[] = {
        { "", false, 0 },
        { without.path(), true, 0 },
        { withPictures.path(), true, 2 },
        { withPictures.path() + "/missing", false, 0 },
    };
    Open(songs_->path(), 2);
    for (const Case& c : cases) {
        Settings.BackgroundImageFolder.Set(c.folder);
        EXPECT_EQ(screen_->ScanBackgroundFolder(), c.result) << c.folder.toStdString();
        EXPECT_EQ(BackgroundCount, c.count) << c.folder.toStdString();
    }
}

TEST_F(MusicPlayerTest, PickedFilesByKind)
{
    TfrmTouchFolderFiles browser;
    frmTouchFolderFiles = &browser;
    Open(songs_->path(), 2);
    // Each pick answers the browser with a path and an extension and closes it; an empty path
    // counts as not chosen.
    const auto pick = [&](const QString& path, const QString& ext) {
        return Expected { &browser, {}, [&browser, path, ext] {
                             FolderFiles.ResultPath = path;
                             FolderFiles.ResultExt = ext;
                             FolderFiles.Chosen = !path.isEmpty();
                             browser.Close();
                         } };
    };
    DialogScript script({ &browser, &message_ });
    std::string said;
    // A PNG is not a playable kind: the browser, then the unsupported-format message, 2 dialogs.
    EXPECT_EQ(script.Run({ pick("/photos/Photo.PNG", ".PNG"), Message(&said) }, [this] { screen_->FindMediaDirectly(); }),
              2);
    EXPECT_EQ(said, "아직 지원하지 않는 파일 형식입니다!");
    EXPECT_EQ(FolderFiles.Title, QString::fromUtf8("미디어 파일을 선택하세요"));
    EXPECT_EQ(FolderFiles.BrowseMode, 1);
    EXPECT_EQ(FolderFiles.FileFilter, 0);
    EXPECT_EQ(FolderFiles.StartFolder, QDir::homePath());

    // Cancelling shows only the browser and stays idle.
    EXPECT_EQ(script.Run({ pick("", "") }, [this] { screen_->FindMediaDirectly(); }), 1);
    EXPECT_EQ(ScreenMode, 0);

    // A song: a play list of one row, played in music mode.
    EXPECT_EQ(script.Run({ pick(songs_->path() + "/2.wav", ".WAV") }, [this] { screen_->FindMediaDirectly(); }), 1);
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_EQ(ScreenMode, 2);
    EXPECT_EQ(LastTrack, 0);
    EXPECT_EQ(NowPlaying, "2.wav");
    // A picked song's row has no folder.
    EXPECT_EQ(screen_->ListView1.Row(0).Folder, QString());
    EXPECT_EQ(PlayUntil(2), (std::vector<int> { 1000, 1000 }));
    // Cleared here because the browser is a local of this test.
    frmTouchFolderFiles = nullptr;
}

TEST_F(MusicPlayerTest, ANewRepeatModeIsSavedWhenTheExitQuestionIsAnsweredNo)
{
    Open(songs_->path(), 2);
    screen_->StartMusic();
    Key('3');
    DialogScript script = Script();
    // Answer 2 declines the exit; the repeat mode changed by '3' is saved all the same.
    EXPECT_EQ(script.Run({ Answer(2) }, [this] { screen_->ConfirmExit(); }), 1);
    EXPECT_FALSE(screen_->Ending());
    EXPECT_EQ(SavedSettings().AudioRepeatMode, 3);
}

// A stream whose reading fails in a way the tag reader does not expect.
class BrokenStream : public base::Stream {
public:
    std::int64_t Read(void*, std::int64_t) override { throw std::runtime_error("the disk went away"); }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t, base::SeekOrigin) override { return 0; }
};

TEST(TagErrorNotice, ReachesTheUserWhileInstalled)
{
    NoticeReader notices;
    {
        // While this notice object exists, a tag read that throws reaches the user as one notice
        // carrying the tag message and the exception's text.
        const TagErrorNotice notice(nullptr);
        BrokenStream stream;
        tags::TID3v2Tag tag;
        EXPECT_EQ(tag.ReadFromStream(stream), tags::TagError);
        ASSERT_EQ(notices.Count(), 1);
        EXPECT_EQ(notices.Last().shownMessage, QString::fromUtf8("노래의 태그를 읽을 수 없습니다"));
        EXPECT_EQ(notices.Last().shownReason, QStringLiteral("the disk went away"));
    }
    // After its scope ends, the same failure still returns TagError but adds no notice.
    BrokenStream stream;
    tags::TID3v2Tag tag;
    EXPECT_EQ(tag.ReadFromStream(stream), tags::TagError);
    EXPECT_EQ(notices.Count(), 1);
}

} // namespace
