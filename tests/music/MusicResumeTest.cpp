// The music player's seeking and the place it keeps when the program ends,
// played through the capture device: the first song changes its pitch part
// way through, so the device's bytes say from where it played.
#include "../shell/ShellFixture.h"
#include "FfmpegTool.h"
#include "MusicFixtures.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/device/NullDevice.h"
#include "settings/AppPaths.h"
#include "settings/ResumePlaces.h"
#include "shell/ShellState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace {


// The first song: 500 Hz up to 2.5 s, 1000 Hz from there to its end at 4 s;
// then a short song at 1500 Hz.
constexpr double kSwitchSeconds = 2.5;
constexpr double kSongSeconds = 4.0;
constexpr int kRate = 44100;

// One format under test; name goes into the trace, codec is the tail of the ffmpeg command that
// writes both songs, and bytesPerSample is both the width PitchPerWindow reads and the sample size
// checked against the device format, so the double wave is expected to reach the device at 4 bytes
// like the float one.
struct Format {
    const char* name;
    const char* extension;
    QStringList codec;
    int bytesPerSample; // as the device gets it
    bool seeks;          // MPEG data in a wave file plays from its start only
};

// Each entry is played through the yes and the no answer; only the last entry has seeks false, so
// its yes answer is checked like a no.
const Format kFormats[] = {
    { "mp3", "mp3", { "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3" }, 2, true },
    { "wave", "wav", { "-c:a", "pcm_s16le", "-f", "wav" }, 2, true },
    { "wave, 24-bit extensible", "wav", { "-c:a", "pcm_s24le", "-f", "wav" }, 3, true },
    { "wave, float", "wav", { "-c:a", "pcm_f32le", "-f", "wav" }, 4, true },
    { "wave, double", "wav", { "-c:a", "pcm_f64le", "-f", "wav" }, 4, true },
    { "wma", "wma", { "-c:a", "wmav2", "-b:a", "128k", "-f", "asf" }, 2, true },
    { "flac", "flac", { "-c:a", "flac", "-f", "flac" }, 2, true },
    { "mp3 in a wave file", "wav", { "-c:a", "libmp3lame", "-b:a", "128k", "-f", "wav" }, 2, false },
};

// Writes the expression to both stereo channels (exprs=%1|%1) at kRate for the given seconds, with
// the codec arguments after the input and the path last; the result is whatever RunFfmpegTool
// reports.
bool WriteSound(const QString& path, const QString& expr, double seconds, const QStringList& codec)
{
    return RunFfmpegTool(QStringList { "-f", "lavfi", "-i",
                                       QString("aevalsrc=exprs=%1|%1:s=%2:d=%3").arg(expr).arg(kRate).arg(seconds) }
                         + codec + QStringList { path });
}

// 1.<ext>, the song of two pitches, and 2.<ext>, a short one at 1500 Hz.
bool WriteSongs(const QString& folder, const Format& f)
{
    // The backslashes keep the commas inside if() from being read as filtergraph separators.
    const QString twoPitches = QString("0.5*sin(2*PI*if(lt(t\\,%1)\\,500\\,1000)*t)").arg(kSwitchSeconds);
    // Short-circuits: if the first song fails, the second is not written and the caller's ASSERT
    // stops the case.
    return WriteSound(folder + "/1." + f.extension, twoPitches, kSongSeconds, f.codec)
        && WriteSound(folder + "/2." + f.extension, "0.5*sin(2*PI*1500*t)", 0.4, f.codec);
}

// The pitch of each 10 ms of the left channel (interleaved stereo of
// integers `width` bytes wide), rounded to 500, 1000 or 1500, or 0 for silence.
std::vector<int> PitchPerWindow(const QByteArray& pcm, int width = 2)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.constData());
    // A trailing partial frame is dropped by the integer division.
    const qsizetype frames = pcm.size() / (2 * width);
    // The top 16 bits of the left sample of frame i.
    const auto left = [&](qsizetype i) {
        // Frame i starts at i*2*width and its left sample's two top bytes sit at offset width-2,
        // little-endian, so a 3-byte sample reads bytes 1 and 2 and a 2-byte sample reads both.
        const std::uint8_t* p = bytes + i * 2 * width + width - 2;
        return std::int16_t(p[0] | (p[1] << 8));
    };
    // 441 frames, 10 ms at 44100 Hz; a final window shorter than this is not counted.
    const qsizetype window = kRate / 100;
    std::vector<int> pitches;
    for (qsizetype start = 0; start + window <= frames; start += window) {
        int crossings = 0, loudest = 0;
        for (qsizetype i = start; i < start + window; ++i) {
            loudest = std::max(loudest, std::abs(int(left(i))));
            // Counts sign changes between neighbouring samples inside the window only, so no
            // crossing is counted across window edges.
            if (i > start && (left(i - 1) < 0) != (left(i) < 0))
                ++crossings;
        }
        // A tone of f Hz changes sign 2f times a second, f/50 times in 10 ms, so 20 crossings give
        // 1000 Hz.
        const int hertz = crossings * 50;
        // Rounds to the nearest multiple of 500, e.g. 22 crossings give 1100, 2.2, then 1000;
        // songs written at 0.5 amplitude peak near 16384, well above the 2000 silence floor.
        pitches.push_back(loudest < 2000 ? 0 : int(std::lround(hertz / 500.0)) * 500);
    }
    return pitches;
}

// Seconds of each pitch heard before the first window of `until`.
std::map<int, double> HeardBefore(const std::vector<int>& windows, int until)
{
    // Silent windows are counted too, under key 0, and every window before the first match adds 10
    // ms to its pitch.
    std::map<int, double> heard;
    for (const int pitch : windows) {
        if (pitch == until)
            break;
        heard[pitch] += 0.01;
    }
    return heard;
}

// Each test calls Open per case and resets screen_ at the end of the case; TearDown resets it
// again so a case that stops early on a failed ASSERT still frees the screen before the base
// fixture tears down.
class MusicResumeTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Every song is written into this temporary folder, so the tests cannot run without it.
        ASSERT_TRUE(songs_.isValid());
    }
    void TearDown() override
    {
        screen_.reset();
        ShellFixture::TearDown();
    }

    // Repeat mode 2 steps in order and wraps, so the second song follows the first; a fresh log
    // per call keeps bytes from earlier cases out, and the opener makes every device a NullDevice
    // that records into that log.
    void Open(int repeatMode = 2)
    {
        screen_ = Create([&](TSettings& s) {
            s.AudioFolder.Set(songs_.path());
            s.AudioRepeatMode = repeatMode;
            s.ShowAlbumArt = 0;
            s.ShowFolderBackground = 0;
            s.BackgroundImageFolder.Set(songs_.path());
        });
        log_ = std::make_shared<audio::device::CaptureLog>();
        screen_->DXAudioOut1->DeviceOpener = [log = log_](const audio::device::DeviceEntry&, int,
                                                          std::unique_ptr<audio::device::SoundDevice>& device) {
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
    }

    void PumpFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        // Processes events in slices of at most 5 ms with 2 ms sleeps so playback advances for
        // about ms of wall time.
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }
    // Plays until the second song has sounded a while.
    void PlayIntoTheSecondSong(int width)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            const std::vector<int> p = PitchPerWindow(log_->Bytes(), width);
            if (std::count(p.begin(), p.end(), 1500) > 10)
                return;
            PumpFor(20);
        }
        ADD_FAILURE() << "the second song never sounded";
    }

    // Must run before StartMusic, which is where the kept place is read.
    void KeepPlace(const QString& song, std::int64_t ms)
    {
        resume::ResumePlaces places;
        places.SetMusic({ songs_.path(), song, ms });
        ASSERT_TRUE(resume::SaveResumePlaces(resume::ResumePlacesFile(), places));
    }

    QTemporaryDir songs_;
    std::unique_ptr<TfrmKivora> screen_;
    std::shared_ptr<audio::device::CaptureLog> log_;
};

} // namespace

TEST_F(MusicResumeTest, YesPlaysTheKeptSongFromItsPlaceAndNoFromTheStart)
{
    for (const Format& f : kFormats) {
        for (const int answer : { 1, 2 }) {
            SCOPED_TRACE(std::string(f.name) + (answer == 1 ? " yes" : " no"));
            const QString song = songs_.path() + "/1." + f.extension;
            ASSERT_TRUE(WriteSongs(songs_.path(), f));
            Open();
            // 3000 ms lies past the 2.5 s switch, so playing from the place gives no 500 Hz at
            // all.
            KeepPlace(song, 3000);
            std::string title;
            auto script = Script();
            // Expects Run to report 1 with the one scripted answer, given while the question is
            // open, which is when its title is read.
            EXPECT_EQ(script.Run({ Answer(answer, [&] { title = TwoOps.Title.toStdString(); }) },
                                 [&] { screen_->StartMusic(); }), 1);
            EXPECT_EQ(title, "이어서 들을까요?");
            EXPECT_EQ(ScreenMode, 2);
            PlayIntoTheSecondSong(f.bytesPerSample);
            EXPECT_EQ(log_->Format().BitsPerSample, 8 * f.bytesPerSample);
            // The second song's 1500 Hz ends the count, so only the first song's windows are
            // measured.
            const std::map<int, double> heard = HeardBefore(PitchPerWindow(log_->Bytes(), f.bytesPerSample), 1500);
            const double low = heard.count(500) ? heard.at(500) : 0, high = heard.count(1000) ? heard.at(1000) : 0;
            if (answer == 1 && f.seeks) {
                // From 3 s: a second of the high part, none of the low one.
                EXPECT_LT(low, 0.1);
                EXPECT_NEAR(high, kSongSeconds - 3.0, 0.25);
            } else {
                // From the start: 2.5 s of 500 Hz, then 1.5 s of 1000 Hz.
                EXPECT_NEAR(low, kSwitchSeconds, 0.25);
                EXPECT_NEAR(high, kSongSeconds - kSwitchSeconds, 0.25);
            }
            // Asked once: the place is gone whatever the answer.
            EXPECT_FALSE(resume::LoadResumePlaces(resume::ResumePlacesFile()).Music());
            screen_.reset();
            // The player plays the whole folder, so both files go before the next format writes
            // its own pair.
            QFile::remove(song);
            QFile::remove(songs_.path() + "/2." + f.extension);
        }
    }
}

TEST_F(MusicResumeTest, NoQuestionForAnotherFolderOrASongNoLongerThere)
{
    const QString song = songs_.path() + "/1.wav";
    // kFormats[1] is the 16-bit wave.
    ASSERT_TRUE(WriteSongs(songs_.path(), kFormats[1]));
    struct Case {
        const char* name;
        QString folder, song;
    };
    // The first case keeps a place for another folder, the second keeps a song missing from the
    // right folder.
    const Case cases[] = {
        { "another folder", QStringLiteral("/elsewhere"), song },
        { "a song not in the folder", songs_.path(), songs_.path() + "/gone.wav" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        resume::ResumePlaces places;
        places.SetMusic({ c.folder, c.song, 3000 });
        ASSERT_TRUE(resume::SaveResumePlaces(resume::ResumePlacesFile(), places));
        auto script = Script();
        script.Run({}, [&] { screen_->StartMusic(); });
        EXPECT_TRUE(script.Unexpected().empty()) << "no question";
        // The first song is played from 0 ms, so the first window with sound is 500 Hz.
        EXPECT_EQ(CurrentTrack, 0);
        PumpFor(300);
        const std::vector<int> p = PitchPerWindow(log_->Bytes());
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(*std::find_if(p.begin(), p.end(), [](int x) { return x != 0; }), 500) << "from the start";
        screen_.reset();
    }
}

TEST_F(MusicResumeTest, TheEndOfTheProgramKeepsTheSongAndWhereItWas)
{
    const QString song = songs_.path() + "/1.mp3";
    ASSERT_TRUE(WriteSongs(songs_.path(), kFormats[0]));
    Open();
    screen_->StartMusic();
    PumpFor(1500);
    // 16-bit stereo is 4 bytes a frame; 264600 bytes give 66150 frames, 1500 ms.
    const std::int64_t heard = std::int64_t(log_->Bytes().size() / 4) * 1000 / kRate;
    screen_->EndProgram();
    const std::optional<resume::MusicPlace> kept = resume::LoadResumePlaces(resume::ResumePlacesFile()).Music();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Folder, songs_.path());
    EXPECT_EQ(kept->Song, song);
    // The device's bytes run ahead of the speaker by at most its buffer.
    EXPECT_NEAR(double(kept->Ms), double(heard), 300.0);
}

// Each case seeks the playing first song, then checks the first pitch heard after the seek and the
// reported position.
TEST_F(MusicResumeTest, SeekMovesThePlayingSongAndPastItsEndGoesOn)
{
    const QString song = songs_.path() + "/1.wav";
    ASSERT_TRUE(WriteSongs(songs_.path(), kFormats[1]));
    struct Case {
        const char* name;
        std::int64_t to;
        bool paused;
        int firstPitch; // heard after the seek
    };
    // 3000 ms lands in the 1000 Hz part; 9000 ms is past the 4 s end, so play goes on with the
    // 1500 Hz song.
    const Case cases[] = {
        { "into the high part", 3000, false, 1000 },
        { "back to the start", 0, false, 500 },
        { "past the end", 9000, false, 1500 },
        { "paused stays paused", 3000, true, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        screen_->StartMusic();
        // Back to the start waits 2900 ms so playback is already in the high part and the 500 Hz
        // after the seek shows the move.
        PumpFor(c.to == 0 ? 2900 : 300);
        if (c.paused)
            screen_->PauseOrResumeMusic();
        ASSERT_TRUE(screen_->MusicSeekable());
        EXPECT_TRUE(screen_->SeekMusic(c.to));
        // Bytes written before the seek are discarded, so the analysis sees only what follows it.
        log_->Clear();
        if (c.paused) {
            PumpFor(300);
            EXPECT_FALSE(MusicPlaying);
            const std::vector<int> p = PitchPerWindow(log_->Bytes());
            // Up to 5 windows, 50 ms, may still sound after pausing.
            EXPECT_LE(std::count_if(p.begin(), p.end(), [](int x) { return x != 0; }), 5) << "silent while paused";
            EXPECT_NEAR(double(screen_->MusicPositionMs()), double(c.to), 350.0);
            screen_->PauseOrResumeMusic();
            log_->Clear();
        }
        PumpFor(400);
        const std::vector<int> p = PitchPerWindow(log_->Bytes());
        const auto sounded = std::find_if(p.begin(), p.end(), [](int x) { return x != 0; });
        EXPECT_EQ(sounded == p.end() ? 0 : *sounded, c.firstPitch);
        EXPECT_TRUE(MusicPlaying);
        // After the 1500 Hz case the position belongs to the second song, so only the other cases
        // check it, expecting the seek target plus the 400 ms played.
        if (c.firstPitch != 1500) {
            EXPECT_NEAR(double(screen_->MusicPositionMs()), double(c.to + 400), 350.0);
        }
        screen_.reset();
    }
}
