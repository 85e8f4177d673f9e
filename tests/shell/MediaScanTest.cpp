/*
 * Tests how a folder is scanned into the play list, the extension rules in shell/MediaKinds, the
 * background folder scan, and opening a picked file or the media browser. RecordingMainScreen
 * overrides the video and single-song entry points, so a pick is recorded instead of played.
 * MediaScanTest builds that screen over a temporary application folder, with media files made in a
 * second folder. It points the global frmTouchMsg and frmTouchFolderFiles at its own dialogs for
 * each test and clears them in TearDown. Messages answers each modal touch message with Return
 * from a 5 ms timer and returns the texts it saw.
 */
#include "QtPrinters.h"
#include "dialogs/FolderListing.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "platform/Drives.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/MediaKinds.h"
#include "shell/ShellState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The main screen with the two later commands of the direct pick recorded.
class RecordingMainScreen : public TfrmKivora {
public:
    using TfrmKivora::TfrmKivora;
    // Every file handed to PlayVideoFile, in order.
    QStringList videos;
    // How many times the single-song play list was started.
    int songLists = 0;
    // ScreenMode at the moment the video was handed over; -1 until then.
    int modeDuringVideo = -1;

protected:
    void PlayVideoFile(const QString& file) override
    {
        videos << file;
        // Records the mode during playback, because the screen is expected to be back at idle once
        // the pick returns.
        modeDuringVideo = ScreenMode;
    }
    void PlaySingleSongList() override { ++songLists; }
};

class MediaScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_.isValid());
        ASSERT_TRUE(media_.isValid());
        // The screen uses app_ as its application folder; media files go in media_ so that scans
        // never see the settings.
        screen_ = std::make_unique<RecordingMainScreen>(app_.path());
        MonitorTable[1] = { 1920, 1080, 1 };
        // The screen shows its messages and browser through these globals, so they must point at
        // the fixture's dialogs before any call.
        frmTouchMsg = &message_;
        frmTouchFolderFiles = &browser_;
    }
    void TearDown() override
    {
        // The dialogs die with the fixture, so the globals are cleared to leave no dangling
        // pointers.
        frmTouchMsg = nullptr;
        frmTouchFolderFiles = nullptr;
    }

    QString Make(const QString& relative)
    {
        const QString path = media_.path() + "/" + relative;
        // A trailing slash makes a folder; anything else becomes an empty file, since the scans go
        // by name alone.
        if (relative.endsWith('/')) {
            EXPECT_TRUE(QDir().mkpath(path));
        } else {
            EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    }

    // Runs an action and answers every touch message it shows, returning their texts.
    QStringList Messages(const std::function<void()>& action)
    {
        QStringList shown;
        QTimer answer;
        // The timer fires only while an event loop runs, which here means inside the modal loop of
        // a shown message. Each tick answers at most one message.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (message_.IsShowingModal() && message_.isVisible()) {
                // TouchMsg.Message holds the text of the message now on screen.
                shown << TouchMsg.Message;
                message_.PressKey(vk::Return);
            }
        });
        answer.start(5);
        action();
        return shown;
    }

    QList<QStringList> PlayList() const
    {
        QList<QStringList> rows;
        for (int i = 0; i < screen_->ListView1.Count(); ++i) {
            const TPlayListRow& row = screen_->ListView1.Row(i);
            // Columns are Path, Folder, Name and Ext, in that order.
            rows << QStringList { row.Path, row.Folder, row.Name, row.Ext };
        }
        return rows;
    }

    QTemporaryDir app_;
    QTemporaryDir media_;
    TfrmTouchMsg message_;
    TfrmTouchFolderFiles browser_;
    std::unique_ptr<RecordingMainScreen> screen_;
};

// The text expected for both a missing and an empty folder.
const QString kEmptyFolder = QString::fromUtf8("내용이 비어 있거나 찾을 수 없는 폴더입니다!");

TEST_F(MediaScanTest, ScanTakesTheFolderItselfWithOrWithoutTrailingSeparator)
{
    // The .txt file and the file in the subfolder must both be left out: only audio directly in
    // the folder is taken.
    for (const char* f : { "a.mp3", "B.WMA", "c.txt", "d/e.mp3" })
        Make(f);
    const QString base = media_.path() + "/";
    // The folder column always ends in a separator, and the extension is stored in lower case
    // ("B.WMA" gives "wma").
    const QList<QStringList> expected { { base + "a.mp3", base, "a.mp3", "mp3" }, { base + "B.WMA", base, "B.WMA", "wma" } };
    for (const QString& folder : { media_.path(), base }) {
        CurrentTrack = 5;
        EXPECT_EQ(Messages([&] { screen_->ScanFolder(folder, 2); }), QStringList());
        EXPECT_EQ(PlayList(), expected) << folder.toStdString();
        // Index of the last row, so 1 for two rows; CurrentTrack is reset to -1.
        EXPECT_EQ(LastTrack, 1);
        EXPECT_EQ(CurrentTrack, -1);
    }
}

TEST_F(MediaScanTest, PlayListIsAlphabeticalWithCaseIgnored)
{
    for (const char* f : { "b.mp3", "가.wav", "A.mp3", "C.wma", "_x.mp3", "10.mp3", "2.mp3", "a.mp3" })
        Make(QString::fromUtf8(f));
    screen_->ScanFolder(media_.path(), 2);
    QStringList names;
    for (int i = 0; i < screen_->ListView1.Count(); ++i)
        names << screen_->ListView1.Row(i).Name;
    // Digits sort before letters, and "10" before "2", because names are compared character by
    // character. "_x.mp3" after "C.wma" shows that case is folded to upper case, where '_' follows
    // 'Z'. "A.mp3" comes before "a.mp3" on the tie, and Hangul sorts after all ASCII names.
    EXPECT_EQ(names, QStringList({ "10.mp3", "2.mp3", "A.mp3", "a.mp3", "b.mp3", "C.wma", "_x.mp3", QString::fromUtf8("가.wav") }));
}

TEST_F(MediaScanTest, MissingOrEmptyFolderClearsTheListAndSaysSo)
{
    Make("a.mp3");
    // One file gives LastTrack 0, so the clearing below can be seen.
    screen_->ScanFolder(media_.path(), 2);
    ASSERT_EQ(LastTrack, 0);
    Make("empty/");
    for (const QString& folder : { media_.path() + "/missing", media_.path() + "/empty" }) {
        // A missing folder and an empty one behave alike: one message, an empty list, and both
        // track indexes at -1.
        EXPECT_EQ(Messages([&] { screen_->ScanFolder(folder, 2); }), QStringList({ kEmptyFolder }));
        EXPECT_EQ(screen_->ListView1.Count(), 0);
        EXPECT_EQ(LastTrack, -1);
        EXPECT_EQ(CurrentTrack, -1);
    }
}

TEST(MediaKindsTest, ExtensionContainsAWordOfTheKind)
{
    // File name tested.
    struct Case {
        const char* name;
        // Media kind asked for: 0 takes anything, 1 video, 2 audio, 3 photos; 4 and -1 take
        // nothing.
        int kind;
        // Whether the name is expected to be taken.
        bool taken;
    } cases[] = {
        { "a.mp3", 2, true },     { "B.WMA", 2, true },   { "x.Wav", 2, true },    { "song.mp3x", 2, true },
        { "mp3", 2, false },      { "a.ogg", 2, true },   { "c.txt", 2, false },   { "a.mp3.txt", 2, false },
        { "a.FLAC", 2, true },    { "a.opus", 2, true },  { "a.m4a", 2, true },    { "a.wv", 2, true },
        { "a.Ape", 2, true },     { "a.flacx", 2, false }, { "a.tape", 2, false }, { "a.m4v", 2, false },
        { "m.AVI", 1, true },     { "m.mpeg", 1, true },  { "m.mpg", 1, true },    { "m.mp4", 1, true },
        { "m.FLV", 1, true },     { "m.mp3", 1, false },  { "m.webm", 1, true },   { "m.TS", 1, true },
        { "m.tsv", 1, false },    { "m.form", 1, false }, { "m.rmvb", 1, true },   { "m.m2ts", 1, true },
        { "m.flac", 1, false },
        { "p.gif", 3, true },     { "p.JPG", 3, true },   { "p.jpeg", 3, false },  { "p.webp", 3, true },
        { "p.HEIC", 3, true },    { "p.tif", 3, true },   { "p.avif", 3, true },   { "p.heicx", 3, false },
        { "anything", 0, true },  { "a.mp3", 4, false },  { "a.mp3", -1, false }, { ".mp3", 2, true },
    };
    // The table pins the edges: "song.mp3x" is taken while "a.flacx" and "a.tape" are not.
    // "a.mp3.txt" and a bare "mp3" are refused, ".mp3" is accepted, and "p.jpeg" is refused as a
    // photo.
    for (const Case& c : cases)
        EXPECT_EQ(shell::TakenForMediaKind(c.name, c.kind), c.taken) << c.name << " " << c.kind;
}

TEST(MediaKindsTest, DirectPickClassifiesByExtensionFirstRuleWinning)
{
    using shell::PickedKind;
    // The extension includes its dot, as the screen passes it.
    struct Case {
        const char* ext;
        PickedKind kind;
    } cases[] = {
        { ".AVI", PickedKind::Video },   { ".mkv", PickedKind::Video },       { ".asf", PickedKind::Video },
        { ".MP3", PickedKind::Music },   { ".wav", PickedKind::Music },       { ".Wma", PickedKind::Music },
        { ".JPG", PickedKind::Photo },   { ".bmp", PickedKind::Photo },       { ".PNG", PickedKind::Unsupported },
        { ".gif", PickedKind::Unsupported }, { "", PickedKind::Unsupported },
        { ".avi.mp3", PickedKind::Video },       { ".txt", PickedKind::Unsupported },
        { ".FLAC", PickedKind::Music },  { ".m4a", PickedKind::Music },       { ".opus", PickedKind::Music },
        { ".MOV", PickedKind::Video },   { ".ts", PickedKind::Video },        { ".tsv", PickedKind::Unsupported },
        { ".webp", PickedKind::Photo },  { ".HEIC", PickedKind::Photo },     { ".tiff", PickedKind::Photo },
        { ".webpx", PickedKind::Unsupported },
    };
    // Case never matters. ".avi.mp3" counts as video because the video rule is checked first.
    // ".PNG", ".gif" and an empty extension are unsupported, while ".JPG", ".bmp", ".webp",
    // ".HEIC" and ".tiff" count as photos.
    for (const Case& c : cases)
        EXPECT_EQ(shell::ClassifyPickedFile(c.ext), c.kind) << c.ext;
}

TEST(MediaKindsTest, EveryVideoTheBrowserListsIsPlayedWhenPickedDirectly)
{
    for (const char* ext : { ".mp4", ".MP4", ".Mkv", ".flv", ".swf", ".mpg", ".wmv", ".avi", ".asf", ".m4v", ".MOV",
                             ".webm", ".ts", ".m2ts", ".mts", ".3gp", ".vob", ".ogv", ".mpeg", ".divx", ".rm", ".RMVB" }) {
        const std::string name = std::string("clip") + ext;
        // Browser filter 1 is the video filter; every extension it passes must also classify as
        // video and be taken for kind 1.
        EXPECT_TRUE(dialogs::PassesFileFilter(name, 1)) << ext;
        EXPECT_EQ(shell::ClassifyPickedFile(QString::fromLatin1(ext)), shell::PickedKind::Video) << ext;
        EXPECT_TRUE(shell::TakenForMediaKind(name, 1)) << ext;
    }
    // The same one table on both sides: what the browser leaves out is no video.
    for (const char* ext : { ".txt", ".tsv", ".m4a" }) {
        const std::string name = std::string("clip") + ext;
        EXPECT_FALSE(dialogs::PassesFileFilter(name, 1)) << ext;
        EXPECT_NE(shell::ClassifyPickedFile(QString::fromLatin1(ext)), shell::PickedKind::Video) << ext;
    }
}

TEST(MediaKindsTest, EverySongTheBrowserListsIsPlayedWhenPickedDirectly)
{
    for (const char* ext : { ".mp3", ".WAV", ".wma", ".ogg", ".flac", ".Opus", ".m4a", ".wv", ".APE" }) {
        const std::string name = std::string("song") + ext;
        // Browser filter 2 is the audio filter; every extension it lists must classify as music
        // and be taken for kind 2.
        EXPECT_TRUE(dialogs::PassesFileFilter(name, 2)) << ext;
        EXPECT_EQ(shell::ClassifyPickedFile(QString::fromLatin1(ext)), shell::PickedKind::Music) << ext;
        EXPECT_TRUE(shell::TakenForMediaKind(name, 2)) << ext;
    }
}

TEST_F(MediaScanTest, BackgroundFolderScan)
{
    // The scan is given a mix of upper and lower case JPG names, a .jpeg, a PNG and a folder named
    // like a picture; the bg folder must yield a count of 3.
    for (const char* f : { "bg/x.jpg", "bg/Y.JPG", "bg/z.jpeg", "bg/w.png", "bg/dir.jpg/", "nojpg/a.png" })
        Make(f);
    // A leftover row, so the cases can show whether a scan clears the list.
    screen_->ListViewBackground.Add({ "kept", {}, {}, {} });
    struct Case {
        QString folder;
        bool result;
        int count;
        int rows; // rows left in the list
    } cases[] = {
        { "", false, 0, 1 }, // the row from before stays
        { media_.path() + "/bg", true, 3, 3 },
        { media_.path() + "/nojpg/", true, 0, 0 },
        { media_.path() + "/missing", false, 0, 0 },
    };
    for (const Case& c : cases) {
        Settings.BackgroundImageFolder.Set(c.folder);
        // Preset every round, so the count is seen to be overwritten, to 0 when nothing is found.
        BackgroundCount = 7;
        QStringList shown = Messages([&] { EXPECT_EQ(screen_->ScanBackgroundFolder(), c.result) << c.folder.toStdString(); });
        // The background scan never shows a message, whatever the folder.
        EXPECT_EQ(shown, QStringList());
        EXPECT_EQ(BackgroundCount, c.count);
        EXPECT_EQ(screen_->ListViewBackground.Count(), c.rows) << c.folder.toStdString();
    }
}

TEST_F(MediaScanTest, PickedFileGoesToVideoMusicPhotoOrAMessage)
{
    const QString movie = Make("Movie.AVI");
    const QString photo = Make("Photo.PNG");
    const QString song = Make("Song.mp3");

    EXPECT_EQ(Messages([&] { screen_->OpenPickedFile(movie, ".AVI"); }), QStringList());
    EXPECT_EQ(screen_->videos, QStringList({ movie }));
    // The screen is in video mode while the video plays and back at idle once the pick returns.
    EXPECT_EQ(screen_->modeDuringVideo, 1);
    EXPECT_EQ(ScreenMode, 0);

    EXPECT_EQ(Messages([&] { screen_->OpenPickedFile(photo, ".PNG"); }),
              QStringList({ QString::fromUtf8("아직 지원하지 않는 파일 형식입니다!") }));
    // An unsupported pick starts neither a video nor a song list.
    EXPECT_EQ(screen_->videos.size(), 1);
    EXPECT_EQ(screen_->songLists, 0);

    // Without a background folder: said only to a user who asked for a
    // picture per song.
    Settings.BackgroundImageFolder.Set("");
    struct Row {
        std::int32_t perSongBackground;
        QStringList said;
    };
    const Row rows[] = { { FlagOff, {} }, { FlagOn, { QString::fromUtf8("배경 이미지를 찾을 수 없습니다!") } } };
    for (const Row& r : rows) {
        Settings.ShowFolderBackground = r.perSongBackground;
        const int listsBefore = screen_->songLists;
        EXPECT_EQ(Messages([&] { screen_->OpenPickedFile(song, ".mp3"); }), r.said);
        // A single picked song becomes a one-row play list with an empty folder column, and
        // LastTrack 0.
        EXPECT_EQ(PlayList(), QList<QStringList>({ { song, "", "Song.mp3", "mp3" } }));
        EXPECT_EQ(LastTrack, 0);
        EXPECT_EQ(NowPlaying, "Song.mp3");
        // Each pick starts the single-song list once, whether or not the message was shown.
        EXPECT_EQ(screen_->songLists, listsBefore + 1);
    }
}

TEST_F(MediaScanTest, FindMediaDirectlyOpensTheBrowserAtHomeAndPlaysThePick)
{
    const QString movie = Make("Movie.AVI");
    Make("Other.txt");
    QString startFolder, title;
    int mode = 0, filter = -1;
    // Runs inside the browser's modal loop. It captures the settings FindMediaDirectly gave the
    // browser, then lists the media folder, selects Movie.AVI and confirms it.
    QTimer::singleShot(0, &browser_, [&] {
        startFolder = FolderFiles.StartFolder;
        title = FolderFiles.Title;
        mode = FolderFiles.BrowseMode;
        filter = FolderFiles.FileFilter;
        browser_.ListFolder(media_.path());
        const auto& rows = browser_.Rows();
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[std::size_t(i)].Text == "Movie.AVI")
                browser_.SelectRow(i);
        browser_.PressKey(vk::Return);
    });
    screen_->FindMediaDirectly();
    // The user's files, not the program's volume ("/" once installed).
    EXPECT_EQ(startFolder, QDir::homePath());
    EXPECT_EQ(title, QString::fromUtf8("미디어 파일을 선택하세요"));
    EXPECT_EQ(mode, 1);
    // The browser opens in mode 1 with filter 0, listing all kinds.
    EXPECT_EQ(filter, 0);
    EXPECT_EQ(screen_->videos, QStringList({ movie }));

    // The main menu's row 6 leads here.
    QString shownTitle;
    TfrmMultiOptions menu;
    frmMultiOptions = &menu;
    QTimer answer;
    // While the menu is up, row 6 is pressed and released. Once the browser shows, its title is
    // recorded and it is cancelled, so MainMenu returns.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (menu.IsShowingModal() && menu.isVisible()) {
            menu.sLabelFXMouseDown(6);
            menu.sLabelFXMouseUp(6);
        } else if (browser_.IsShowingModal() && browser_.isVisible()) {
            shownTitle = FolderFiles.Title;
            browser_.PressKey(vk::Escape);
        }
    });
    answer.start(5);
    screen_->MainMenu();
    answer.stop();
    frmMultiOptions = nullptr;
    EXPECT_EQ(shownTitle, QString::fromUtf8("미디어 파일을 선택하세요"));
    EXPECT_EQ(LastMenuChoice, 6);

    // Cancelled: nothing happens.
    QTimer::singleShot(0, &browser_, [&] { browser_.PressKey(vk::Escape); });
    EXPECT_EQ(Messages([&] { screen_->FindMediaDirectly(); }), QStringList());
    EXPECT_EQ(screen_->videos.size(), 1);

    // Closed by the window manager after an earlier pick: a cancel too, not
    // that pick again.
    FolderFiles.Chosen = true;
    FolderFiles.ResultPath = movie;
    FolderFiles.ResultExt = ".AVI";
    QTimer::singleShot(0, &browser_, [&] { browser_.close(); });
    EXPECT_EQ(Messages([&] { screen_->FindMediaDirectly(); }), QStringList());
    EXPECT_FALSE(browser_.isVisible());
    EXPECT_EQ(screen_->videos.size(), 1);
}

} // namespace
