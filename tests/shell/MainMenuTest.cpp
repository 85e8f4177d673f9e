/*
 * Drives the main screen's main menu, function menu, exit question and file and folder pickers
 * through the ShellFixture script, which answers each dialog in turn and can run a check while it
 * is open. Settings are seeded through Create's callback, changed in memory through Settings, and
 * compared with what SavedSettings reads back, which separates saving from merely changing.
 * ScopedHome points HOME and XDG_CONFIG_HOME into a temporary folder, so the pickers' start
 * folders can be steered by writing user-dirs.dirs entries. Shared globals such as LastMenuChoice,
 * ScreenMode, MultiOps, TwoOps and FolderFiles hold the state the tests inspect.
 */
#include "QtPrinters.h"
#include "ShellFixture.h"

#include "shell/ShellState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "platform/Drives.h"

namespace {

using MenuTest = ShellFixture;

// A home of the test's own: HOME and the desktop's names of the user's
// folders (user-dirs.dirs under XDG_CONFIG_HOME) point into a temporary
// folder until the end of the scope.
class ScopedHome {
public:
    // Records whether each variable was set as well as its value, so the destructor can tell an
    // unset variable from one set to an empty value.
    ScopedHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
            saved_.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
        // encodeName turns the path into the local 8-bit form the environment needs.
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/.config"));
        // The folder must exist before Name appends to user-dirs.dirs inside it: opening for
        // Append creates the file but not its folder.
        EXPECT_TRUE(QDir().mkpath(dir_.path() + "/.config"));
    }
    // Restores the state recorded at construction; a variable that was unset then is unset again
    // rather than left empty.
    ~ScopedHome()
    {
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString Path() const { return dir_.path(); }

    // Names the user's folder of a kind ("MUSIC") as the desktop does, and
    // makes it when `make`; returns its path.
    QString Name(const char* kind, const QString& folder, bool make)
    {
        // Each call appends one line, so several kinds accumulate in the same file.
        QFile dirs(dir_.path() + "/.config/user-dirs.dirs");
        EXPECT_TRUE(dirs.open(QIODevice::Append));
        // Name("MUSIC", "음악", ...) writes XDG_MUSIC_DIR="$HOME/음악"; $HOME stays literal in the
        // file.
        dirs.write(QString("XDG_%1_DIR=\"$HOME/%2\"\n").arg(QString::fromLatin1(kind), folder).toUtf8());
        const QString path = dir_.path() + "/" + folder;
        // With make false the entry names a folder that does not exist, which lets a test show the
        // fallback to home.
        if (make) {
            EXPECT_TRUE(QDir().mkpath(path));
        }
        return path;
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    // Declared before saved_ and built first; the constructor body relies on the folder already
    // existing.
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

// MultiOps.Options is read from 1 to MultiOpsCount inclusive, so it is 1-based; blank rows are
// kept, which is why joined rows show "||".
QStringList Rows()
{
    QStringList rows;
    for (int i = 1; i <= MultiOpsCount; ++i)
        rows << MultiOps.Options[i];
    return rows;
}

TEST_F(MenuTest, MainMenuShowsItsRowsAndRemembersTheRowChosenLast)
{
    // The same checks run once with transparency on and once with it off, each on a new screen.
    for (const bool transparency : { true, false }) {
        SCOPED_TRACE(transparency ? "transparency on" : "transparency off");
        auto screen = Create([&](TSettings& s) {
            // The alpha values checked below follow this setting: 200 against 255 for the menu,
            // 220 against 255 for the message.
            s.Transparency = transparency ? -1 : 0;
            // With no photo folder, choosing the photo row ends in a message instead of showing
            // photos.
            s.PhotoFolder.Set(QString());
        });
        // A new screen starts with the first row as the one chosen last.
        EXPECT_EQ(LastMenuChoice, 1);
        std::string said;
        int highlighted = 0;
        auto script = Script();
        // MenuRow(3) chooses the third row after running its check while the menu is open; Message
        // then captures the text shown, so two dialogs are counted.
        const int answered = script.Run(
            { MenuRow(3,
                      [&] {
                          EXPECT_EQ(MultiOps.Title, QString::fromUtf8("선택하세요"));
                          EXPECT_EQ(Rows().join('|'),
                                    QString::fromUtf8("비디오|음악|사진|인터넷 라디오|날씨와 뉴스|<미디어 직접 찾기>||설정"));
                          EXPECT_EQ(MultiOps.Alpha, transparency ? 200 : 255);
                          EXPECT_EQ(MultiOps.FontName, Settings.FontName.Get());
                          EXPECT_EQ(MultiOps.FontSize, Settings.FontSize);
                          EXPECT_EQ(MultiOps.MenuColor, Settings.MenuColor);
                          EXPECT_EQ(MultiOps.MonitorWidth, 1920);
                          EXPECT_EQ(MultiOps.MonitorLeft, 1);
                          // Read while the menu is open, so this shows the row the menu opened on,
                          // before the choice of row 3.
                          highlighted = MultiOpsCurrent;
                      }),
              // The photo row with no photo folder says so.
              Message(&said) },
            [&] { screen->MainMenu(); });
        EXPECT_EQ(answered, 2);
        EXPECT_EQ(highlighted, 1);
        EXPECT_EQ(said, "사진 폴더를 하나 고르세요!");
        EXPECT_EQ(LastMenuChoice, 3);
        EXPECT_EQ(TouchMsg.Alpha, transparency ? 220 : 255);

        // Opens on the row chosen last; a cancel keeps it.
        for (int i = 0; i < 2; ++i) {
            // Run twice to show that a cancel neither resets the remembered row nor moves it.
            script.Run({ MenuCancelled([&] { highlighted = MultiOpsCurrent; }) }, [&] { screen->MainMenu(); });
            EXPECT_EQ(highlighted, 3);
            EXPECT_EQ(LastMenuChoice, 3);
        }
        EXPECT_TRUE(script.Unexpected().empty());
    }
}

TEST_F(MenuTest, PhotoRowChecksTheFolderFirst)
{
    struct Case {
        const char* name;
        QString folder;
        const char* message; // nullptr: the photos show
    };
    const QString photos = dir_.path() + "/photos";
    QDir().mkpath(photos);
    // Empty and blank-only folders give the same message, so blanks count as empty; a missing path
    // and an existing file (the settings file) give the other one, so the folder has to exist as a
    // directory.
    const Case cases[] = {
        { "empty", QString(), "사진 폴더를 하나 고르세요!" },
        { "blanks only", QStringLiteral("   "), "사진 폴더를 하나 고르세요!" },
        { "missing", dir_.path() + "/gone", "사진 폴더를 찾을 수 없습니다!" },
        { "a file", SettingsPath(), "사진 폴더를 찾을 수 없습니다!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = Create([&](TSettings& s) { s.PhotoFolder.Set(c.folder); });
        std::string said;
        auto script = Script();
        // Exactly one message and no other dialog; the mode staying 0 shows the photos never
        // opened.
        EXPECT_EQ(script.Run({ Message(&said) }, [&] { screen->PhotoCommand(); }), 1);
        EXPECT_EQ(said, c.message);
        EXPECT_EQ(ScreenMode, 0);
        EXPECT_TRUE(script.Unexpected().empty());
    }
}

TEST_F(MenuTest, FunctionMenuShowsItsRowsFromTheFirst)
{
    auto screen = Create();
    // Set to a row other than 1 so the function menu's own highlight on row 1 can be told apart
    // from the main menu's remembered row.
    LastMenuChoice = 5;
    auto script = Script();
    int highlighted = 0;
    // Main-menu row 8 leads to it as well.
    const int answered = script.Run({ MenuRow(8),
                                      MenuCancelled([&] {
                                          EXPECT_EQ(MultiOps.Title, QString::fromUtf8("원하는 기능을 선택하세요"));
                                          EXPECT_EQ(Rows().join('|'),
                                                    QString::fromUtf8("배경화면 바꾸기||내 비디오 폴더 바꾸기|내 음악 폴더 바꾸기|"
                                                                      "내 사진 폴더 바꾸기|배경 이미지 폴더 바꾸기||환경설정"));
                                          // The function menu's alpha differs from the main menu's
                                          // under the same settings.
                                          EXPECT_EQ(MultiOps.Alpha, 220);
                                          highlighted = MultiOpsCurrent;
                                      }) },
                                    [&] { screen->MainMenu(); });
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(highlighted, 1);
    // Choosing row 8 of the main menu is remembered even though it led on to another menu.
    EXPECT_EQ(LastMenuChoice, 8);
    EXPECT_TRUE(script.Unexpected().empty());
}

// The exit question saves first, whatever the answer; only "예" ends.
TEST_F(MenuTest, ExitQuestionSavesAndANoLeavesTheProgramRunning)
{
    // The question is left once by answering the second option and once by cancelling; both must
    // keep the program running.
    for (const bool cancel : { false, true }) {
        SCOPED_TRACE(cancel ? "cancelled" : "answered no");
        // Transparency is off here, yet the question's alpha is still 230.
        auto screen = Create([](TSettings& s) { s.Transparency = 0; });
        Settings.AudioRepeatMode = 3;
        Settings.AudioFolder.Set(QStringLiteral("/media/노래"));
        auto script = Script();
        // Built before use so its answer can be swapped out for the cancelled round while the
        // check stays the same.
        Expected question = Answer(2, [&] {
            EXPECT_EQ(TwoOps.Title, QString::fromUtf8("나리온을 닫을까요?"));
            EXPECT_EQ(TwoOps.Option1, QString::fromUtf8("예"));
            EXPECT_EQ(TwoOps.Option2, QString::fromUtf8("아니오"));
            EXPECT_EQ(TwoOps.InitialOption, 2);
            EXPECT_TRUE(TwoOps.ImageFile.isEmpty());
            EXPECT_EQ(TwoOps.Alpha, 230); // see-through even without transparency
            EXPECT_EQ(TwoOps.MonitorHeight, 1080);
            // Saved before the question.
            EXPECT_EQ(SavedSettings().AudioRepeatMode, 3);
        });
        if (cancel)
            question.answer = [this] { question_.PressKey(27); };
        EXPECT_EQ(script.Run({ question }, [&] { screen->ConfirmExit(); }), 1);
        EXPECT_FALSE(screen->Ending());
        EXPECT_TRUE(screen->isVisible());
        // The change made before the question reached the file even though the program did not
        // end.
        EXPECT_EQ(SavedSettings().AudioFolder.Get(), QStringLiteral("/media/노래"));
        EXPECT_TRUE(script.Unexpected().empty());
    }
}

TEST_F(MenuTest, AFailedSaveIsShownAndTheQuestionStillComes)
{
    auto screen = Create();
    Settings.AudioRepeatMode = 1;
    // Read permission for owner, group and others but no write permission, so the save fails while
    // the old file stays readable.
    ASSERT_TRUE(QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    std::string said;
    auto script = Script();
    // The failure message comes first and the question after it, so two dialogs are counted.
    EXPECT_EQ(script.Run({ Message(&said), Answer(2) }, [&] { screen->ConfirmExit(); }), 2);
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(said.rfind("설정을 저장할 수 없습니다!", 0), 0u) << said;
    // The settings path is framed by "\r" on both sides, putting it on its own line in the
    // message.
    EXPECT_NE(said.find(("\r" + SettingsPath() + "\r").toStdString()), std::string::npos) << said;
    EXPECT_NE(said.find("읽기 전용"), std::string::npos) << said;
    // The value read back differs from the one set in memory, so the failed save really wrote
    // nothing.
    EXPECT_NE(SavedSettings().AudioRepeatMode, 1);
    EXPECT_FALSE(screen->Ending());
    EXPECT_TRUE(script.Unexpected().empty());
}

TEST_F(MenuTest, SettingsThatCannotBeKeptAreNotMentionedAgainAtExit)
{
    // A folder where the settings file belongs: the user was told at start.
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));
    // Built by hand rather than through Create, given a monitor entry and then activated.
    auto screen = std::make_unique<TfrmKivora>(dir_.path());
    MonitorTable[1] = { 1920, 1080, 1 };
    screen->FormActivate();
    // A folder in place of the settings file leaves the settings kept only in memory.
    ASSERT_TRUE(SettingsInMemoryOnly());
    auto script = Script();
    // Only the question appears; no save failure is shown again at exit.
    EXPECT_EQ(script.Run({ Answer(2) }, [&] { screen->ConfirmExit(); }), 1);
    EXPECT_TRUE(script.Unexpected().empty()) << "no message before the question";
    // The folder in the settings file's place is left as it was.
    EXPECT_TRUE(QFileInfo(SettingsPath()).isDir());
}

} // namespace

namespace {

TEST_F(MenuTest, FolderRowsPickAFolderAndTakeItAtOnce)
{
    struct Case {
        int row;
        const char* title;
        // A member pointer to the field each row sets, so one loop covers all four folder
        // settings.
        TShortText<250> TSettings::*field;
        const char* message;
    };
    // The titles' double spaces are part of the expected text.
    const Case cases[] = {
        { 3, "비디오가  들어있는 폴더를 선택하세요", &TSettings::VideoFolder, "비디오 폴더를 바꿨습니다." },
        { 4, "음악  들어있는 폴더를 선택하세요", &TSettings::AudioFolder, "음악 폴더를 바꿨습니다." },
        { 5, "사진이  들어있는 폴더를 선택하세요", &TSettings::PhotoFolder, "사진 폴더를 바꿨습니다." },
        { 6, "배경 이미지가  들어있는 폴더를 선택하세요", &TSettings::BackgroundImageFolder,
          "배경 이미지 폴더를 바꿨습니다." },
    };
    const QString media = dir_.path() + "/미디어";
    ASSERT_TRUE(QDir().mkpath(media + "/노래"));
    ScopedHome home; // no folder named by the desktop: the pickers start at home
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto screen = Create();
        // The value the field had before, used to show that both a cancel and the choice leave the
        // saved file unchanged.
        const QString before = (Settings.*(c.field)).Get();
        std::string said;
        auto script = Script();
        // Cancelled: nothing changes, nothing is said.
        EXPECT_EQ(script.Run({ MenuRow(c.row), { &browser_, {}, [this] { browser_.PressKey(27); } } },
                             [&] { screen->FunctionMenu(); }),
                  2);
        // A cancelled picker leaves the setting as it was.
        EXPECT_EQ((Settings.*(c.field)).Get(), before);

        // Folders are listed as bracketed rows, so "[ 노래 ]" selects that subfolder of media.
        const int answered = script.Run(
            { MenuRow(c.row), Browse(media, QString::fromUtf8("[ 노래 ]"), [&] {
                  EXPECT_EQ(FolderFiles.Title, QString::fromUtf8(c.title));
                  EXPECT_EQ(FolderFiles.BrowseMode, 2);
                  EXPECT_EQ(FolderFiles.FileFilter, 0);
                  EXPECT_EQ(FolderFiles.AskBackground, 0);
                  EXPECT_TRUE(FolderFiles.ShowFolders);
                  EXPECT_EQ(FolderFiles.StartFolder, home.Path());
                  EXPECT_EQ(FolderFiles.Alpha, 200);
              }),
              Message(&said) },
            [&] { screen->FunctionMenu(); });
        EXPECT_EQ(answered, 3);
        // A chosen folder is stored with a trailing slash.
        const QString chosen = media + "/노래/";
        EXPECT_EQ((Settings.*(c.field)).Get(), chosen);
        // The message is the confirmation text, character 13, then the chosen path.
        EXPECT_EQ(QString::fromStdString(said), QString::fromUtf8(c.message) + QChar(13) + chosen);
        // Not saved until the exit question or a settings save.
        EXPECT_EQ((SavedSettings().*(c.field)).Get(), before);
        EXPECT_TRUE(script.Unexpected().empty());
    }
}

TEST_F(MenuTest, AFolderTheSettingsFileCannotHoldIsRefusedAndTheOldOneKept)
{
    // An accent code page 949 lacks, and a Hangul path longer than the
    // record's 250 bytes (each level stays within a file name's length).
    const QString media = dir_.path() + "/미디어";
    const QString accented = QString::fromUtf8("Beyoncé");
    // The deepest path adds three levels of 60 syllables, 180 in all; at two bytes each in code
    // page 949 that is 360 bytes, over the 250-byte record, while one level in UTF-8 takes 180
    // bytes.
    const QString level = QString(60, QChar(0xC74C)); // 음 x 60
    const QString deep = media + "/" + level + "/" + level;
    ASSERT_TRUE(QDir().mkpath(media + "/" + accented));
    // Creates all three levels at once, so the last one can be listed under deep.
    ASSERT_TRUE(QDir().mkpath(deep + "/" + level));
    const struct {
        const char* name;
        QString parent;
        QString row;
    } cases[] = {
        { "accent", media, "[ " + accented + " ]" },
        { "too long", deep, "[ " + level + " ]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known old value, to show it survives a refused choice.
        auto screen = Create([](TSettings& s) { s.AudioFolder.Set(QStringLiteral("/old/music/")); });
        std::string said;
        auto script = Script();
        // Row 4 is the music folder picker; the menu, the picker and the refusal make three
        // dialogs.
        EXPECT_EQ(script.Run({ MenuRow(4), Browse(c.parent, c.row), Message(&said) }, [&] { screen->FunctionMenu(); }), 3);
        EXPECT_EQ(QString::fromStdString(said), QString::fromUtf8("이 폴더 이름은 설정 파일에 저장할 수 없습니다"));
        EXPECT_EQ(Settings.AudioFolder.Get(), QStringLiteral("/old/music/"));
        EXPECT_TRUE(script.Unexpected().empty());
    }
}

TEST_F(MenuTest, FolderPickersStartAtTheSettingElseTheUsersOwnFolderElseHome)
{
    ScopedHome home;
    // The video and music folders are named and exist; the pictures folder is named but missing.
    const QString videos = home.Name("VIDEOS", QString::fromUtf8("비디오"), true);
    const QString music = home.Name("MUSIC", QString::fromUtf8("음악"), true);
    home.Name("PICTURES", QString::fromUtf8("사진"), false); // named, but not there
    const QString set = dir_.path() + "/고른 폴더";
    ASSERT_TRUE(QDir().mkpath(set));
    struct Case {
        int row;
        TShortText<250> TSettings::*field;
        QString usual;
    };
    // The photo row starts at home because its named folder is missing; the background row also
    // expects home here.
    const Case cases[] = {
        { 3, &TSettings::VideoFolder, videos },
        { 4, &TSettings::AudioFolder, music },
        { 5, &TSettings::PhotoFolder, home.Path() },
        { 6, &TSettings::BackgroundImageFolder, home.Path() },
    };
    for (const Case& c : cases) {
        // An existing setting is the start itself; a missing folder and an empty setting both fall
        // back to the row's usual folder.
        const std::pair<QString, QString> settingAndStart[] = {
            { set, set },
            { dir_.path() + "/없는 폴더", c.usual },
            { QString(), c.usual },
        };
        for (const auto& [setting, start] : settingAndStart) {
            SCOPED_TRACE(std::to_string(c.row) + " " + setting.toStdString());
            auto screen = Create([&](TSettings& s) { (s.*(c.field)).Set(setting); });
            QString startFolder;
            QStringList rows;
            auto script = Script();
            // The picker entry takes a check run while it is open and an answer that closes it
            // with 27.
            EXPECT_EQ(script.Run({ MenuRow(c.row), { &browser_, [&] {
                                                        startFolder = FolderFiles.StartFolder;
                                                        for (const auto& r : browser_.Rows())
                                                            rows << r.Text;
                                                    },
                                                     [this] { browser_.PressKey(27); } } },
                                 [&] { screen->FunctionMenu(); }),
                      2);
            EXPECT_EQ(startFolder, start);
            // An empty listing would leave the user with no row to move on from.
            EXPECT_FALSE(rows.isEmpty()); // the folder is listed: there is a way on from it
        }
    }
}

TEST_F(MenuTest, TheFirstBackgroundIsPickedFromTheUsersPictures)
{
    ScopedHome home;
    const QString pictures = home.Name("PICTURES", QString::fromUtf8("사진"), true);
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    ASSERT_TRUE(img.save(pictures + "/숲.jpg", "JPEG"));
    // The chosen picture is copied as background.jpg into this folder, checked further down.
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/USER"));
    auto screen = Create(); // no background was ever chosen
    // With no background folder remembered, the picker has to start from the user's pictures.
    ASSERT_TRUE(LastBackgroundFolder.isEmpty());

    QString startFolder;
    auto script = Script();
    const int answered = script.Run(
        { MenuRow(1), { &browser_, [&] { startFolder = FolderFiles.StartFolder; },
                        [this] {
                            // As listed at the start: no folder chosen by hand.
                            const auto& rows = browser_.Rows();
                            // Selects the row by its text before pressing 13; if no row matched,
                            // 13 acts on whatever row is selected.
                            for (size_t i = 0; i < rows.size(); ++i)
                                if (rows[i].Text == QString::fromUtf8("숲.jpg"))
                                    browser_.SelectRow(int(i));
                            browser_.PressKey(13);
                        } },
          Answer(1) },
        [&] { screen->FunctionMenu(); });
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(startFolder, pictures);
    EXPECT_EQ(Settings.BackgroundImageFile.Get(), pictures + "/숲.jpg");
    EXPECT_TRUE(QFileInfo::exists(dir_.path() + "/USER/background.jpg"));
    EXPECT_TRUE(script.Unexpected().empty());

    // Without a pictures folder the home folder is the start.
    ScopedHome bare;
    // The second ScopedHome saves the first one's values and restores them first, and the first
    // then restores the originals, since they are destroyed in reverse order.
    auto fresh = Create([](TSettings& s) { s.BackgroundImageFile.Set({}); });
    startFolder.clear();
    EXPECT_EQ(script.Run({ MenuRow(1), { &browser_, [&] { startFolder = FolderFiles.StartFolder; },
                                         [this] { browser_.PressKey(27); } } },
                         [&] { fresh->FunctionMenu(); }),
              2);
    // With no user-dirs entries the picker starts at the new home itself.
    EXPECT_EQ(startFolder, bare.Path());
}

TEST_F(MenuTest, BackgroundRowAsksAboutThePictureAndMakesItTheBackground)
{
    const QString pics = dir_.path() + "/그림";
    ASSERT_TRUE(QDir().mkpath(pics));
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/USER"));
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(pics + "/바다.jpg", "JPEG"));
    const QString old = pics + "/old.jpg";
    ASSERT_TRUE(img.save(old, "JPEG"));
    auto screen = Create([&](TSettings& s) { s.BackgroundImageFile.Set(old); });
    // The remembered folder is the folder of the current background with a trailing slash:
    // pics/old.jpg gives pics/.
    EXPECT_EQ(LastBackgroundFolder, pics + "/");

    auto script = Script();
    // The picker is given the current file, and Answer(1) then accepts the question about the
    // picture, making three dialogs.
    const int answered = script.Run(
        { MenuRow(1), Browse(pics, QString::fromUtf8("바다.jpg"), [&] {
              EXPECT_EQ(FolderFiles.Title, QString::fromUtf8("JPG 이미지 파일을 선택하세요"));
              EXPECT_EQ(FolderFiles.BrowseMode, 1);
              EXPECT_EQ(FolderFiles.FileFilter, 3);
              EXPECT_EQ(FolderFiles.AskBackground, 1);
              EXPECT_EQ(FolderFiles.StartFolder, pics + "/");
              EXPECT_EQ(FolderFiles.CurrentFile, old);
              EXPECT_EQ(FolderFiles.Alpha, 180);
              EXPECT_EQ(FolderFiles.MonitorWidth, 1920);
          }),
          Answer(1) },
        [&] { screen->FunctionMenu(); });
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(Settings.BackgroundImageFile.Get(), pics + "/바다.jpg");
    EXPECT_TRUE(QFileInfo::exists(dir_.path() + "/USER/background.jpg"));
    // The image shown is the 320 by 200 picture just chosen.
    EXPECT_EQ(screen->imgBack->Picture().size(), QSize(320, 200));
    EXPECT_TRUE(script.Unexpected().empty());
}

} // namespace

namespace {

// Row 6 opens the browser with filter 0 and leaves the mode unchanged, and the row is still
// remembered as the last choice after a cancel.
TEST_F(MenuTest, DirectFindRowOpensTheBrowserForAnyFile)
{
    auto screen = Create();
    auto script = Script();
    QString title;
    int filter = -1;
    EXPECT_EQ(script.Run({ MenuRow(6), { &browser_, [&] {
                                            title = FolderFiles.Title;
                                            filter = FolderFiles.FileFilter;
                                        },
                                         [this] { browser_.PressKey(27); } } },
                         [&] { screen->MainMenu(); }),
              2);
    EXPECT_EQ(title, QString::fromUtf8("미디어 파일을 선택하세요"));
    EXPECT_EQ(filter, 0);
    EXPECT_EQ(LastMenuChoice, 6);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_TRUE(script.Unexpected().empty());
}

} // namespace
