/*
 * Drives the touch folder-and-file browser through its modal loop with scripted key presses, then
 * checks the rows it lists, what it writes into the global FolderFiles results, and the geometry
 * its layout function computes. Before each test the FolderFilesTest fixture clears FolderFiles
 * and points the browser at a fresh temporary folder. It also swaps the volume lister for one
 * backed by the file-scope volumes list and hands the browser the fixture's own question dialog
 * through frm2Options. Each test builds a tree with Make or raw POSIX calls, sets FolderFiles
 * fields and runs Browse, whose script reads rows through Texts and RowOf and steers with Press;
 * results are checked after Browse returns.
 */
#include "HostileFiles.h"
#include "ModalScript.h"
#include "QtPrinters.h"
#include "base/FileNames.h"
#include "dialogs/FolderFilesLayout.h"
#include "dialogs/FolderListing.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/Drives.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using dialogs::RowKind;

namespace {

// Caption of the back entry at the top of listings below a volume root; the tests expect none at a
// volume root, in the drive list or in a channel list.
const QString kBack = QString::fromUtf8("[ ← 앞으로 ]");

// Volume list the browser sees during a test; tests replace it even while the browser is open, as
// in the unmounting test.
QStringList volumes;
// Installed as TfrmTouchFolderFiles::Volumes in SetUp, so each call returns whatever volumes holds
// at that moment rather than the machine's mounts.
QStringList TestVolumes() { return volumes; }

class FolderFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path in the tests lives under this temporary folder, so a failed creation ends the
        // test before anything is listed.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        FillMonitorTable();
        // Only the file-system root counts as a volume by default, so the temporary folder gets a
        // back entry and its parents can be climbed.
        volumes = { QStringLiteral("/") };
        TfrmTouchFolderFiles::Volumes = TestVolumes;
        // The browser asks its background question through this dialog; keeping it in the fixture
        // lets tests script it with timers and read its state.
        frm2Options = &question_;
        // Clearing the global settings and results keeps one test's Chosen, paths or modes from
        // carrying into the next.
        FolderFiles = {};
        FolderFiles.FontName = QStringLiteral("NanumGothic");
        FolderFiles.FontSize = 24;
        FolderFiles.StartFolder = root_;
    }
    void TearDown() override
    {
        // Restores the real volume lister and drops the pointer to question_, which dies with the
        // fixture.
        TfrmTouchFolderFiles::Volumes = MountedVolumes;
        frm2Options = nullptr;
    }

    // Makes files and folders (names ending in '/') under the root.
    void Make(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            const QString path = root_ + QLatin1Char('/') + QString::fromUtf8(n);
            if (path.endsWith(QLatin1Char('/')))
                ASSERT_TRUE(QDir().mkpath(path));
            else {
                // Parent folders are made first, so a nested name such as "A/B/inner.avi" works in
                // one call; opening for writing creates the file empty.
                ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << n;
            }
        }
    }

    // Shows the browser and runs the script inside its modal loop; the
    // browser is closed afterwards unless the script closed it.
    void Browse(const std::function<void()>& script)
    {
        PrepareToShow(form_);
        // The script runs as soon as the modal loop starts (0 ms); closing the form afterwards
        // makes ShowModal return without waiting for the watchdog.
        const ModalRun run = RunModal(form_, { { 0, [&] {
                                                    script();
                                                    if (form_.isVisible())
                                                        form_.Close();
                                                } } });
        // A timeout means the form stayed open until the watchdog in RunModal closed it, which the
        // tests count as a hang.
        EXPECT_FALSE(run.timedOut);
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& row : form_.Rows())
            texts << row.Text;
        return texts;
    }

    int RowOf(const QString& text) const
    {
        const QStringList texts = Texts();
        // Gives -1 when no row shows exactly this text.
        return int(texts.indexOf(text));
    }

    // Keys go one by one through the form's PressKey, so each acts on the state the previous one
    // left.
    void Press(std::initializer_list<int> keys)
    {
        for (int key : keys)
            form_.PressKey(key);
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed after each
    // test.
    QTemporaryDir dir_;
    QString root_;
    Tfrm2Options question_;
    // Reused across Browse calls within a test; tests change FolderFiles between calls and expect
    // the next showing to follow the new settings.
    TfrmTouchFolderFiles form_;
};

TEST_F(FolderFilesTest, ListsBackEntryThenFoldersThenFilesPassingTheFilter)
{
    // Upper-case A is expected before lower-case b among folders, and names starting with '.' are
    // expected to be left out, folder or file alike.
    Make({ "b/", "A/", "x.AVI", "y.txt", ".hidden/", ".z.avi" });
    // Filter 1 must admit x.AVI despite its upper-case extension and drop y.txt.
    FolderFiles.FileFilter = 1;
    Browse([&] {
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ A ]", "[ b ]", "x.AVI" }));
        EXPECT_EQ(form_.Rows()[0].Kind, RowKind::Back);
        EXPECT_EQ(form_.Rows()[1].Column2, root_ + "/");
        // The back entry starts selected, the empty label stays hidden while there are rows, and
        // the vertical scroll bar is off.
        EXPECT_EQ(form_.SelectedRow(), 0);
        EXPECT_TRUE(form_.ListView1->isVisible());
        EXPECT_FALSE(form_.lbEmpty->isVisible());
        EXPECT_EQ(form_.ListView1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    });
}

TEST_F(FolderFilesTest, FiltersByLowerCasedExtensionAndModeListsFoldersOnly)
{
    Make({ "d/", "x.AVI", "a.asf", "s.Mp3", "o.ogg", "p.JPG", "n", "v.mp4" });
    // Expected files after the back entry and the one folder: filter 0 admits all, even n with no
    // extension; 1 admits .asf, .mp4, .avi; 2 admits .asf, .ogg, .mp3, so a.asf passes both 1 and
    // 2; 3 admits .jpg; 7 admits none; mode 2 lists folders only, whatever the filter.
    struct Case {
        int mode, filter;
        QStringList files;
    } cases[] = {
        { 1, 0, { "a.asf", "n", "o.ogg", "p.JPG", "s.Mp3", "v.mp4", "x.AVI" } },
        { 1, 1, { "a.asf", "v.mp4", "x.AVI" } },
        { 1, 2, { "a.asf", "o.ogg", "s.Mp3" } },
        { 1, 3, { "p.JPG" } },
        { 1, 7, {} },
        { 2, 0, {} },
    };
    for (const Case& c : cases) {
        FolderFiles.BrowseMode = c.mode;
        FolderFiles.FileFilter = c.filter;
        // The same form is shown once per case, so each case also checks that a new showing lists
        // by the new settings.
        Browse([&] { EXPECT_EQ(Texts(), QStringList({ kBack, "[ d ]" }) + c.files) << c.mode << " " << c.filter; });
    }
}

TEST_F(FolderFilesTest, SortsKoreanNamesInAlphabeticalOrderWithinEachGroup)
{
    // The expected order puts names starting with punctuation or digits first, then the Hangul
    // names in their alphabetical order, then Latin names, with A before b.
    Make({ "다/", "가/", "나/", "b.mp3", "A.mp3", "하.mp3", "마.mp3", "[ Live ] Song.mp3", "1.mp3" });
    Browse([&] {
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ 가 ]", "[ 나 ]", "[ 다 ]", "[ Live ] Song.mp3", "1.mp3",
                                         QString::fromUtf8("마.mp3"), QString::fromUtf8("하.mp3"), "A.mp3", "b.mp3" }));
    });
}

TEST_F(FolderFilesTest, AFileNamedLikeAFolderIsChosenAsAFile)
{
    // The file's text matches the bracketed form folder rows take, so only Kind tells the two rows
    // apart.
    Make({ "Live/", "[ Live ] Song.mp3" });
    // A value the browser must overwrite with the chosen file's extension, proving it is written.
    FolderFiles.ResultExt = "unchanged";
    Browse([&] {
        const int song = RowOf("[ Live ] Song.mp3");
        ASSERT_EQ(form_.Rows()[song].Kind, RowKind::File);
        form_.SelectRow(song);
        Press({ vk::Right }); // not a folder: nothing happens
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ Live ]", "[ Live ] Song.mp3" }));
        Press({ vk::Return });
        EXPECT_FALSE(form_.isVisible());
    });
    EXPECT_TRUE(FolderFiles.Chosen);
    EXPECT_EQ(FolderFiles.ResultPath, root_ + "/[ Live ] Song.mp3");
    EXPECT_EQ(FolderFiles.ResultExt, ".mp3");
}

TEST_F(FolderFilesTest, FileModeWalksThroughFolders)
{
    Make({ "A/B/", "A/B/inner.avi", "top.avi" });
    Browse([&] {
        form_.SelectRow(RowOf("[ A ]"));
        Press({ vk::Return }); // enters
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ B ]" }));
        // Down moves to [ B ] and Right enters it.
        Press({ vk::Down, vk::Right });
        EXPECT_EQ(Texts(), QStringList({ kBack, "inner.avi" }));
        Press({ vk::Down, vk::Left }); // Left on a file goes up too
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ B ]" }));
        // After going up, the selection is on the back entry, row 0, not on the folder just left.
        EXPECT_EQ(form_.SelectedRow(), 0);
        Press({ vk::Return }); // the back entry
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ A ]", "top.avi" }));
        Press({ vk::Right }); // on the back entry: up again
        // The temporary folder now shows as a row of its parent, so the browser climbed above
        // root_, which is not a volume here.
        EXPECT_TRUE(Texts().contains("[ " + QDir(root_).dirName() + " ]"));
    });
    // Walking folders chooses nothing; Browse closed the form.
    EXPECT_FALSE(FolderFiles.Chosen);
}

TEST_F(FolderFilesTest, VolumeRootHasNoBackEntryAndLeftShowsTheVolumes)
{
    Make({ "A/", "x.avi" });
    // root_ becomes a volume root, so its listing has no back entry and Left leaves the tree for
    // the drive list.
    volumes = { "/", root_ };
    // Folder mode, so x.avi is not listed.
    FolderFiles.BrowseMode = 2;
    Browse([&] {
        EXPECT_EQ(Texts(), QStringList({ "[ A ]" }));
        Press({ vk::Left });
        EXPECT_EQ(Texts(), QStringList({ "[ / ]", "[ " + root_ + " ]" }));
        EXPECT_EQ(form_.Rows()[1].Kind, RowKind::Drive);
        Press({ vk::Down, vk::Left }); // on a drive: nothing
        EXPECT_EQ(Texts(), QStringList({ "[ / ]", "[ " + root_ + " ]" }));
        EXPECT_EQ(form_.SelectedRow(), 1);
        Press({ vk::Right }); // enters the volume
        EXPECT_EQ(Texts(), QStringList({ "[ A ]" }));
        // Left returns to the drive list and Down selects root_'s drive row before Return.
        Press({ vk::Left, vk::Down, vk::Return }); // Enter on a drive in folder mode chooses it
    });
    EXPECT_TRUE(FolderFiles.Chosen);
    // A chosen drive is returned as listed in volumes, without the trailing '/' a chosen folder
    // gets.
    EXPECT_EQ(FolderFiles.ResultPath, root_);
}

TEST_F(FolderFilesTest, ADesktopsNetworkShareIsADriveNamedByShareAndServer)
{
    // A folder laid out as a desktop's mounted network share would be, under the temporary runtime
    // folder.
    const char* share = "runtime/gvfs/smb-share:server=nas,share=music/";
    Make({ share, "runtime/gvfs/smb-share:server=nas,share=music/재즈/" });
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    // Pointing the runtime folder at the temporary tree lets the real MountedVolumes find the
    // share there.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root_ + QStringLiteral("/runtime")));
    // Unlike the other tests, the real volume lister is used.
    TfrmTouchFolderFiles::Volumes = MountedVolumes;
    const QString sharePath = root_ + QStringLiteral("/runtime/gvfs/smb-share:server=nas,share=music");
    FolderFiles.BrowseMode = 2;
    FolderFiles.StartFolder = sharePath;
    QStringList inside, drives, again;
    QString driveTarget;
    Browse([&] {
        inside = Texts();
        Press({ vk::Left });
        drives = Texts();
        const int row = RowOf(QString::fromUtf8("[ music (nas) ]"));
        // If the drive row is missing, nothing is indexed and the failure shows in the
        // expectations after Browse.
        if (row >= 0) {
            driveTarget = form_.Rows()[std::size_t(row)].Column2;
            form_.SelectRow(row);
            Press({ vk::Right });
            again = Texts();
        }
    });
    // The variable is restored before any expectation, so a failure cannot leave it changed for
    // later tests.
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(inside, QStringList({ QString::fromUtf8("[ 재즈 ]") })) << "the share's root: no way further up";
    EXPECT_TRUE(drives.contains(QString::fromUtf8("[ music (nas) ]"))) << drives.join(", ").toStdString();
    // The drive row's second column must hold the share's path, the folder Right then enters.
    EXPECT_EQ(driveTarget, sharePath);
    EXPECT_EQ(again, inside);
}

TEST_F(FolderFilesTest, FolderModeChoosesAFolderWithoutEnteringIt)
{
    Make({ "A/deeper/", "B/" });
    Browse([&] {
        form_.SelectRow(RowOf("[ A ]"));
        Press({ vk::Right }); // Right enters
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ deeper ]" }));
        Press({ vk::Return }); // Enter on the back entry goes up, chooses nothing
        EXPECT_TRUE(form_.isVisible());
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ A ]", "[ B ]" }));
        form_.SelectRow(RowOf("[ A ]"));
        Press({ vk::Return });
    });
    // Folder mode: Return on a folder row chooses it instead of entering.
    FolderFiles.BrowseMode = 2;
    Browse([&] {
        form_.SelectRow(RowOf("[ A ]"));
        Press({ vk::Return });
    });
    EXPECT_TRUE(FolderFiles.Chosen);
    // A chosen folder ends in '/' and has no extension.
    EXPECT_EQ(FolderFiles.ResultPath, root_ + "/A/");
    EXPECT_EQ(FolderFiles.ResultExt, "");
}

TEST_F(FolderFilesTest, EscapeLeavesTheResultsAsTheyWere)
{
    Make({ "x.avi" });
    // Every result field is preset so the test can tell which ones Escape touches.
    FolderFiles.Chosen = true;
    FolderFiles.ResultPath = "path";
    FolderFiles.ResultExt = "ext";
    FolderFiles.ResultName = "name";
    FolderFiles.ResultUrl = "url";
    Browse([&] {
        Press({ vk::Down, vk::Escape });
        EXPECT_FALSE(form_.isVisible());
    });
    // Only Chosen is reset; path, extension, name and URL keep their earlier values.
    EXPECT_FALSE(FolderFiles.Chosen);
    EXPECT_EQ(FolderFiles.ResultPath, "path");
    EXPECT_EQ(FolderFiles.ResultExt, "ext");
    EXPECT_EQ(FolderFiles.ResultName, "name");
    EXPECT_EQ(FolderFiles.ResultUrl, "url");
}

TEST_F(FolderFilesTest, MovingKeysStopAtTheEnds)
{
    // Forty zero-padded names sort in number order; with the back entry they make rows 0 to 40.
    for (int i = 0; i < 40; ++i)
        Make({ qPrintable(QString("f%1.avi").arg(i, 2, 10, QChar('0'))) });
    Browse([&] {
        const int page = form_.RowsPerPage();
        ASSERT_GT(page, 1);
        ASSERT_LT(page, 41);
        struct Step {
            int key, expected;
        } steps[] = { { vk::Up, 0 }, { vk::Down, 1 }, { vk::Next, 1 + page }, { vk::End, 40 },
                      { vk::Down, 40 }, { vk::Prior, 40 - page }, { vk::Home, 0 } };
        for (const Step& s : steps) {
            Press({ s.key });
            EXPECT_EQ(form_.SelectedRow(), s.expected) << s.key;
        }
        // A key from the keyboard reaches the list too: it moves one row, not two.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(form_.ListView1, &down);
        // Home left row 0, so one step gives 1; a 2 would mean the key moved the selection twice.
        EXPECT_EQ(form_.SelectedRow(), 1);
    });
}

TEST_F(FolderFilesTest, BackgroundChooserPreselectsTheCurrentPictureAndAsksFirst)
{
    // Three pictures and a subfolder; the current background is the middle picture.
    Make({ "pics/a.jpg", "pics/cur.jpg", "pics/z.jpg", "pics/sub/" });
    FolderFiles.StartFolder = root_ + "/pics/";
    FolderFiles.FileFilter = 3;
    FolderFiles.AskBackground = 1;
    FolderFiles.CurrentFile = root_ + "/pics/cur.jpg";
    std::vector<int> highlighted;
    Browse([&] {
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ sub ]", "a.jpg", "cur.jpg", "z.jpg" }));
        // Row 3 is cur.jpg, after the back entry, [ sub ] and a.jpg.
        EXPECT_EQ(form_.SelectedRow(), 3);
        // The question shows over the browser with "아니오" first; Enter takes it.
        QTimer::singleShot(0, &question_, [&] {
            highlighted.push_back(TwoOpsCurrent);
            question_.PressKey(vk::Return);
        });
        Press({ vk::Return });
        // The first answer keeps the browser open without choosing.
        EXPECT_TRUE(form_.isVisible());
        EXPECT_EQ(TwoOps.Title, QString::fromUtf8("이 이미지로 배경을 바꿀까요?"));
        EXPECT_EQ(TwoOps.ImageFile, root_ + "/pics/cur.jpg");
        // Still the same folder and row after the question closed.
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ sub ]", "a.jpg", "cur.jpg", "z.jpg" }));
        Press({ vk::Down });
        QTimer::singleShot(0, &question_, [&] {
            highlighted.push_back(TwoOpsCurrent);
            // Left moves the highlight to the other option before Return takes it, so this time
            // z.jpg is chosen.
            question_.PressKey(vk::Left);
            question_.PressKey(vk::Return);
        });
        Press({ vk::Return });
    });
    // The question started on option 2 both times, so the earlier answer did not move the starting
    // highlight.
    EXPECT_EQ(highlighted, std::vector<int>({ 2, 2 }));
    EXPECT_TRUE(FolderFiles.Chosen);
    EXPECT_EQ(FolderFiles.ResultPath, root_ + "/pics/z.jpg");
    EXPECT_EQ(FolderFiles.ResultExt, ".jpg");
}

TEST_F(FolderFilesTest, ABackgroundQuestionClosedWithoutAnAnswerIsANo)
{
    Make({ "pics/a.jpg" });
    FolderFiles.StartFolder = root_ + "/pics/";
    FolderFiles.FileFilter = 3;
    FolderFiles.AskBackground = 1;
    // The last question of this kind was answered "예".
    TwoOps.Answered = -1;
    TwoOps.ChosenOption = 1;
    bool asked = false;
    Browse([&] {
        // The window manager closes the question, as its close button would.
        QTimer::singleShot(0, &question_, [&] {
            asked = question_.isVisible();
            question_.close();
        });
        // Down moves from the back entry to a.jpg before Return asks the question.
        Press({ vk::Down, vk::Return });
        EXPECT_TRUE(form_.isVisible());
    });
    EXPECT_TRUE(asked);
    EXPECT_FALSE(FolderFiles.Chosen);
}

TEST_F(FolderFilesTest, ChannelListGivesNameAndUrl)
{
    QFile list(root_ + "/radio.lst");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Each line carries a channel name and URL in tags and ends in CRLF.
    list.write("<channel>Jazz</channel><url>http://a/jazz.asx</url>\r\n");
    // This line is written in code page 949, and its name is expected to show in Korean.
    list.write(text::ToCodePage949(QString::fromUtf8("<channel>가요</channel><url>mms://b/k</url>\r\n")));
    // The tagless line still gives a row, the one with empty text.
    list.write("no tags here\n");
    list.close();
    // Mode 3 lists channels from ListFile instead of the file system.
    FolderFiles.BrowseMode = 3;
    FolderFiles.ShowFolders = false;
    FolderFiles.ListFile = list.fileName();
    FolderFilesIndex = 0;
    Browse([&] {
        // Rows are ordered as file names are: the empty text first, then Hangul, then Latin.
        EXPECT_EQ(Texts(), QStringList({ "", QString::fromUtf8("가요"), "Jazz" }));
        Press({ vk::End, vk::Left }); // no folder above a channel: the first row is selected
        EXPECT_EQ(form_.SelectedRow(), 0);
        EXPECT_EQ(Texts().size(), 3);
        // End selects Jazz, the last row.
        Press({ vk::End, vk::Return });
    });
    EXPECT_TRUE(FolderFiles.Chosen);
    EXPECT_EQ(FolderFiles.ResultName, "Jazz");
    EXPECT_EQ(FolderFiles.ResultUrl, "http://a/jazz.asx");
    // A channel gives a name and URL but no path.
    EXPECT_EQ(FolderFiles.ResultPath, "");

    // A missing list gives no rows and shows the empty label.
    FolderFiles.ListFile = root_ + "/missing.lst";
    Browse([&] {
        EXPECT_TRUE(Texts().isEmpty());
        EXPECT_TRUE(form_.lbEmpty->isVisible());
    });
}

TEST_F(FolderFilesTest, EmptyListShowsNoContentsAndOnlyEscapeActs)
{
    Make({ "sub/", "y.txt" });
    FolderFiles.ShowFolders = false;
    // With folders hidden and y.txt filtered out, nothing remains to list.
    FolderFiles.FileFilter = 1;
    Browse([&] {
        EXPECT_TRUE(Texts().isEmpty());
        EXPECT_FALSE(form_.ListView1->isVisible());
        EXPECT_TRUE(form_.lbEmpty->isVisible());
        EXPECT_EQ(form_.lbEmpty->Caption(), QString::fromUtf8("내용이 없습니다"));
        // None of these keys closes the empty browser or chooses anything.
        Press({ vk::Return, vk::Left, vk::Right, vk::Down });
        EXPECT_TRUE(form_.isVisible());
        Press({ vk::Escape });
        EXPECT_FALSE(form_.isVisible());
    });
    EXPECT_FALSE(FolderFiles.Chosen);
}

// Folders that cannot be read, or vanish, end as an empty list; odd names
// and links neither crash the browser nor make it loop.
TEST_F(FolderFilesTest, BadFoldersAndNamesGiveAnEmptyListOrTheirRows)
{
    Make({ "gone/", "locked/inside.avi", "plain.avi", "real/" });
    const QByteArray r = QFile::encodeName(root_);
    // Mode 0 makes locked unreadable to anyone but root.
    ASSERT_EQ(chmod((r + "/locked").constData(), 0), 0);
    // A name that is not valid UTF-8; each of its two bytes is expected to show as a replacement
    // character.
    ASSERT_EQ(mkdir((r + "/bad\xff\xfe").constData(), 0755), 0);
    FILE* inBad = fopen((r + "/bad\xff\xfe/in.avi").constData(), "w");
    ASSERT_NE(inBad, nullptr);
    fclose(inBad);
    // loop points at its own folder, so each entry into it lists the same entries under a longer
    // path.
    ASSERT_EQ(symlink(".", (r + "/loop").constData()), 0);
    // self points at itself and dangling.avi at nothing; neither appears in the expected rows, and
    // neither does the FIFO pipe.avi.
    ASSERT_EQ(symlink("self", (r + "/self").constData()), 0);
    ASSERT_EQ(symlink("nowhere", (r + "/dangling.avi").constData()), 0);
    ASSERT_EQ(mkfifo((r + "/pipe.avi").constData(), 0644), 0);
    // 81 Hangul syllables at 3 bytes each in UTF-8 make 243 bytes, plus 4 for ".avi".
    const QString longName = QString::fromUtf8("가").repeated(81) + ".avi"; // 247 + 4 bytes
    Make({ qPrintable(QString("real/") + longName) });
    ASSERT_EQ(QFile::encodeName(longName).size(), 247);

    // Root ignores permissions; a file-system identity of nobody does not.
    const bool asRoot = geteuid() == 0;
    Browse([&] {
        const QString bad = "[ bad" + QString(QChar::ReplacementCharacter).repeated(2) + " ]";
        // gone, locked and loop still list as folders because each resolves to one when the list
        // is read.
        EXPECT_EQ(Texts(), QStringList({ kBack, bad, "[ gone ]", "[ locked ]", "[ loop ]", "[ real ]", "plain.avi" }));

        form_.SelectRow(RowOf(bad));
        Press({ vk::Right });
        EXPECT_EQ(Texts(), QStringList({ kBack, "in.avi" }));
        // Choosing in.avi inside the badly named folder must work; Chosen is then cleared so the
        // check after the last Browse sees only that run.
        Press({ vk::Down, vk::Return });
        EXPECT_TRUE(FolderFiles.Chosen);
        FolderFiles.Chosen = false;
    });
    Browse([&] {
        // The folder is removed after the listing showed it, so entering it meets a folder that no
        // longer exists.
        ASSERT_TRUE(QDir(root_ + "/gone").removeRecursively());
        form_.SelectRow(RowOf("[ gone ]"));
        Press({ vk::Right });
        EXPECT_TRUE(Texts().isEmpty());
        EXPECT_TRUE(form_.lbEmpty->isVisible());
    });
    Browse([&] {
        // Running as root, the file-system identity is dropped only for entering, so permissions
        // apply; it is restored before any expectation can stop the script.
        if (asRoot)
            setfsuid(65534);
        form_.SelectRow(RowOf("[ locked ]"));
        Press({ vk::Right });
        if (asRoot)
            setfsuid(0);
        EXPECT_TRUE(Texts().isEmpty());
    });
    Browse([&] {
        // Each step lists one level; the path grows until the system
        // refuses to follow so many links: an empty list, never a hang.
        int steps = 0;
        for (; steps < 1000 && RowOf("[ loop ]") >= 0; ++steps) {
            form_.SelectRow(RowOf("[ loop ]"));
            Press({ vk::Right });
        }
        EXPECT_LT(steps, 1000);
        EXPECT_TRUE(Texts().isEmpty());
    });
    Browse([&] {
        form_.SelectRow(RowOf("[ real ]"));
        Press({ vk::Right, vk::Down, vk::Return });
    });
    EXPECT_TRUE(FolderFiles.Chosen);
    // The 247-byte name must come back whole in the chosen path.
    EXPECT_EQ(FolderFiles.ResultPath, root_ + "/real/" + longName);

    // Qt cannot name what it would have to remove.
    unlink((r + "/bad\xff\xfe/in.avi").constData());
    rmdir((r + "/bad\xff\xfe").constData());
}

TEST_F(FolderFilesTest, AVolumeUnmountedSinceTheDriveListIsDroppedFromIt)
{
    Make({ "usb/x.avi" });
    // The start folder is itself a volume, so Left goes straight to the drive list.
    volumes = { "/", root_ + "/usb" };
    FolderFiles.StartFolder = root_ + "/usb";
    Browse([&] {
        Press({ vk::Left });
        ASSERT_EQ(Texts(), QStringList({ "[ / ]", "[ " + root_ + "/usb ]" }));
        // The volume disappears after the drive list was shown.
        volumes = { "/" };
        Press({ vk::Down, vk::Right });
        // Entering it drops it from the list and selects the first row instead of entering.
        EXPECT_EQ(Texts(), QStringList({ "[ / ]" }));
        EXPECT_EQ(form_.SelectedRow(), 0);
    });
}

TEST(FolderFilesLayoutTest, MarginsTitleAndHints)
{
    dialogs::FolderFilesLabels l;
    l.title = { 400, 35 };
    l.enter = { 80, 30 };
    l.enterDescript = { 50, 30 };
    l.arrow = { 70, 30 };
    l.move = { 50, 30 };
    l.esc = { 50, 30 };
    l.escDescript = { 50, 30 };
    l.empty = { 300, 50 };
    // Screen of 1920 by 1080 with rows 66 pixels high.
    const auto g = dialogs::LayoutFolderFiles({ 1920, 1080 }, l, 66);
    // 1920 less 100 on each side gives 1720; of the 850 pixels available, 850 / 66 is about 12.9,
    // so 12 rows of 66 make 792.
    EXPECT_EQ(g.list, QRect(100, 130, 1720, 792)); // 12 whole rows of the 850 pixels
    // 760 = (1920 - 400) / 2 centres the title.
    EXPECT_EQ(g.title, QPoint(760, 48));
    EXPECT_EQ(g.enter, QPoint(100, 1014));
    // enterDescript starts at 100 + 80 + 20: the enter label's width plus a gap of 20.
    EXPECT_EQ(g.enterDescript, QPoint(200, 1014));
    // Arrow and move are centred as a pair: 70 + 20 + 50 = 140 and (1920 - 140) / 2 = 890; move
    // follows at 890 + 70 + 20 = 980.
    EXPECT_EQ(g.arrow, QPoint(890, 1014));
    EXPECT_EQ(g.move, QPoint(980, 1014));
    // escDescript ends at the 100-pixel right margin, 1920 - 100 - 50 = 1770, and esc sits 50 + 20
    // before it at 1700.
    EXPECT_EQ(g.escDescript, QPoint(1770, 1014));
    EXPECT_EQ(g.esc, QPoint(1700, 1014));
    // The empty label is centred on the screen: (1920 - 300) / 2 = 810 and (1080 - 50) / 2 = 515.
    EXPECT_EQ(g.empty, QPoint(810, 515));

    EXPECT_EQ(dialogs::LayoutFolderFiles({ 1920, 1080 }, l, 85).list.height(), 850); // exactly ten rows
    EXPECT_EQ(dialogs::LayoutFolderFiles({ 800, 200 }, l, 60).list.height(), 0);     // no room at all
}

} // namespace

// A channel list that is a device, a FIFO or far too large opens the
// browser at once, empty, saying that the list cannot be read, and costs no
// memory to speak of; a good list afterwards shows as usual.
TEST_F(FolderFilesTest, AChannelListThatIsNotAListSaysSoAtOnce)
{
    const QString cannotRead = QString::fromUtf8("채널 목록을 읽을 수 없습니다");
    // A FIFO named like a list; at the end the witness must report it untouched.
    testsupport::FifoWitness fifo(root_ + "/pipe.lst");
    ASSERT_TRUE(fifo.Made());
    // Should the browser wait on the FIFO, a writer comes after a while and
    // the test fails on the time taken instead of hanging.
    testsupport::FifoReleaser releaser(fifo, std::chrono::seconds(3));
    // A link to /dev/zero, a device that reads without end.
    ASSERT_TRUE(testsupport::MakeLink(QStringLiteral("/dev/zero"), root_ + "/zero.lst"));
    {
        QFile huge(root_ + "/huge.lst");
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // qint64(64) << 20 is 67108864 bytes, 64 MiB.
        ASSERT_TRUE(huge.resize(qint64(64) << 20)); // sparse: no disk taken
    }
    QFile good(root_ + "/good.lst");
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("<channel>Jazz</channel><url>http://a/jazz</url>\n");
    good.close();

    struct Case {
        const char* name;
        QStringList rows;
        QString emptyText;
    };
    const Case cases[] = {
        { "zero.lst", {}, cannotRead },
        { "pipe.lst", {}, cannotRead },
        { "huge.lst", {}, cannotRead },
        { "good.lst", { "Jazz" }, {} },
        { "missing.lst", {}, QString::fromUtf8("내용이 없습니다") },
    };
    FolderFiles.BrowseMode = 3;
    FolderFiles.ShowFolders = false;
    // Once for the browser's own first showing, which is not what is measured.
    FolderFiles.ListFile = good.fileName();
    // A first showing with a good list, so one-time costs of showing the browser are not counted
    // in any case.
    Browse([] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderFiles.ListFile = root_ + "/" + c.name;
        // The peak is reset per case so each measurement starts from the current memory use.
        ASSERT_TRUE(testsupport::ResetPeakResident());
        const std::int64_t before = testsupport::ResidentBytes();
        QElapsedTimer took;
        took.start();
        Browse([&] {
            EXPECT_EQ(Texts(), c.rows);
            EXPECT_EQ(form_.lbEmpty->isVisible(), c.rows.isEmpty());
            if (!c.emptyText.isEmpty()) {
                EXPECT_EQ(form_.lbEmpty->Caption(), c.emptyText);
            }
        });
        // Two seconds is below the releaser's three, so waiting on the FIFO fails here rather than
        // passing once a late writer arrives.
        EXPECT_LT(took.elapsed(), 2000);
        // Growth must stay under 32 MiB, half the huge list's size, so reading that list whole
        // would fail.
        EXPECT_LT(testsupport::PeakResidentBytes() - before, std::int64_t(32) << 20);
    }
    EXPECT_FALSE(fifo.Touched());
}

// Rows show names as text: bidirectional controls cannot turn a video into
// a picture, a name in code page 949 shows in Korean; and the file chosen is
// the one the file system holds, by its own bytes.
TEST_F(FolderFilesTest, RowsShowNamesAsTextAndChooseFilesByTheirBytes)
{
    const QByteArray r = QFile::encodeName(root_);
    // Raw bytes created through fopen, so the names reach the disk exactly as written.
    const QByteArray names[] = {
        "rtl \xE2\x80\xAEgnp.4pm evil.mp4", // U+202E
        "\xB3\xBB \xBF\xB5\xC8\xAD.avi",    // code page 949
        "\xFF\xFE.mp4",                     // neither
    };
    for (const QByteArray& name : names) {
        FILE* f = fopen((r + "/" + name).constData(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    // A folder name wrapped in directional isolate characters.
    ASSERT_EQ(mkdir((r + "/\xE2\x81\xA7" "dir\xE2\x81\xA9").constData(), 0755), 0); // U+2067 .. U+2069
    Browse([&] {
        QStringList shown = Texts();
        // Both lists are sorted before comparing, because this test checks what the rows show, not
        // their order.
        shown.sort();
        // The expected texts drop the directional controls and show the code-page name in Korean.
        QStringList expected { kBack, "[ dir ]", "rtl gnp.4pm evil.mp4", QString::fromUtf8("내 영화.avi"),
                               QString(QChar::ReplacementCharacter).repeated(2) + ".mp4" };
        expected.sort();
        EXPECT_EQ(shown, expected);

        form_.SelectRow(RowOf(QString(QChar::ReplacementCharacter).repeated(2) + ".mp4"));
        Press({ vk::Return });
    });
    ASSERT_TRUE(FolderFiles.Chosen);
    // NativeName must give back the exact bytes on disk, and the chosen path must exist.
    EXPECT_EQ(base::NativeName(FolderFiles.ResultPath), r + "/\xFF\xFE.mp4");
    EXPECT_EQ(FolderFiles.ResultExt, ".mp4");
    EXPECT_TRUE(base::PathExists(FolderFiles.ResultPath));
    // Qt cannot name what it would have to remove.
    for (const QByteArray& name : names)
        unlink((r + "/" + name).constData());
}
