// The folder browser on a media server: the server as a drive row, its
// folders entered and left with the arrows, its items filtered by kind, and
// a server that stops answering while a folder is asked for.
#include "../dialogs/ModalScript.h"
#include "NoticeReader.h"
#include "ServerFixture.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Drives.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"

#include <QElapsedTimer>

namespace {

// Folder and drive rows are shown in brackets; kBack is the row that goes up one folder.
const QString kNas = QString::fromUtf8("[ 거실 NAS ]");
const QString kBack = QString::fromUtf8("[ ← 앞으로 ]");

QStringList OnlyRoot() { return { QStringLiteral("/") }; }

// SetUp resets the FolderFiles globals, limits volumes to "/", connects servers_ to the shared
// server and registers it as the home servers. TearDown undoes both globals. form_ is declared
// after servers_, so it is built after them and destroyed before them.
class ServerBrowserTest : public ServerSuite {
protected:
    void SetUp() override
    {
        FillMonitorTable();
        TfrmTouchFolderFiles::Volumes = OnlyRoot;
        FolderFiles = {};
        FolderFiles.FontName = QStringLiteral("NanumGothic");
        FolderFiles.FontSize = 24;
        FolderFiles.StartFolder = QStringLiteral("/");
        FolderFiles.BrowseMode = 1;
        Connect(servers_);
        upnp::SetHomeServers(&servers_);
    }
    void TearDown() override
    {
        upnp::SetHomeServers(nullptr);
        TfrmTouchFolderFiles::Volumes = MountedVolumes;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& row : form_.Rows())
            texts << row.Text;
        return texts;
    }

    // Selects the row showing text, then presses key and waits for the listing.
    void Open(const QString& text, int key = vk::Right)
    {
        // indexOf gives -1 when the text is missing. A failed ASSERT here returns from Open only,
        // and the caller's script carries on.
        const int row = int(Texts().indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString() << " not in " << Texts().join(" | ").toStdString();
        form_.SelectRow(row);
        form_.PressKey(key);
        // Browsing() turns false once the listing has arrived.
        ASSERT_TRUE(PumpUntil([&] { return !form_.Browsing(); })) << "no answer for " << text.toStdString();
    }

    // Shows form_ modally and runs script at time 0. It closes the form if the script left it
    // open, within a 30 s cap.
    void Run(const std::function<void()>& script)
    {
        PrepareToShow(form_);
        const ModalRun run = RunModal(form_, { { 0, [&] {
                                                    script();
                                                    if (form_.isVisible())
                                                        form_.Close();
                                                } } },
                                      30000);
        EXPECT_FALSE(run.timedOut);
    }

    upnp::MediaServers servers_;
    TfrmTouchFolderFiles form_;
};

TEST_F(ServerBrowserTest, ServerIsADriveRowEnteredAndLeftLikeADrive)
{
    FolderFiles.FileFilter = 2;
    Run([&] {
        form_.PressKey(vk::Left); // from the root volume to the drives
        EXPECT_EQ(Texts(), QStringList({ "[ / ]", kNas }));
        // The server's row is the second one and is of Drive kind, like "/".
        EXPECT_EQ(form_.Rows()[1].Kind, dialogs::RowKind::Drive);

        Open(kNas);
        ASSERT_TRUE(form_.ServerPlace().has_value());
        // The server's root is its drive's root: no back entry.
        EXPECT_EQ(Texts().value(0), "[ Browse Folders ]") << Texts().join(" | ").toStdString();
        Open("[ Browse Folders ]");
        // The back row comes first, then the containers.
        EXPECT_EQ(Texts(), QStringList({ kBack, "[ Music ]", "[ Pictures ]", "[ Video ]" }));
        Open("[ Music ]");
        Open(QString::fromUtf8("[ 재즈 ]"));
        // Songs only, in the server's order; the titles are the server's.
        QStringList songs = Texts().mid(1);
        songs.sort();
        EXPECT_EQ(songs, QStringList({ QString::fromUtf8("바다"), QString::fromUtf8("사랑") }));
        // The shown name joins the server's name and each title with " / ".
        EXPECT_EQ(form_.ServerPlace()->ShownName(), QString::fromUtf8("거실 NAS / Browse Folders / Music / 재즈"));

        // Left goes up folder by folder, then from the server's root to the drives.
        Open(QString::fromUtf8("사랑"), vk::Left);
        EXPECT_EQ(Texts(), QStringList({ kBack, QString::fromUtf8("[ 재즈 ]") }));
        // Return on the back row goes up one folder, just as Left does.
        Open(kBack, vk::Return);
        Open("[ Music ]", vk::Left);
        // Left from Music lists the server's root, which has no back row, so "Browse Folders" is
        // first.
        EXPECT_EQ(Texts().value(0), "[ Browse Folders ]");
        form_.SelectRow(0);
        // Left at the server's root leaves the server for the drive list.
        form_.PressKey(vk::Left);
        EXPECT_EQ(Texts(), QStringList({ "[ / ]", kNas }));
        EXPECT_FALSE(form_.ServerPlace().has_value());
    });
}

TEST_F(ServerBrowserTest, ItemsAreListedByTheBrowsersMediaKind)
{
    // As the cases show, filter 3 lists only the two pictures and filter 1 lists the clip. Filter
    // 2 lists neither the clip nor readme.txt.
    const struct {
        int filter;
        QStringList path;
        QStringList files;
    } cases[] = {
        { 3, { "Browse Folders", "Pictures" }, { "blue", "red" } },
        { 1, { "Browse Folders", "Video" }, { "clip" } },
        { 2, { "Browse Folders", "Video" }, {} },
        { 2, { "Browse Folders", "Music" }, {} }, // readme.txt is no song
    };
    for (const auto& c : cases) {
        FolderFiles.FileFilter = c.filter;
        FolderFiles.StartServerPlace = dialogs::ServerPlace { MiniDlna::Udn, QString::fromUtf8("거실 NAS"),
                                                              ContainerPath(servers_, c.path), c.path.mid(1) };
        Run([&] {
            // The form starts at the given server place. Its first listing is done once Browsing
            // is false and a server place is set.
            ASSERT_TRUE(PumpUntil([&] { return !form_.Browsing() && form_.ServerPlace().has_value(); }));
            QStringList files;
            for (const auto& row : form_.Rows())
                if (row.Kind == dialogs::RowKind::File)
                    files << row.Text;
            // Only file rows are compared, and they are sorted, so folder rows and the server's
            // order do not matter.
            files.sort();
            EXPECT_EQ(files, c.files) << c.filter << " " << c.path.join("/").toStdString();
        });
    }
}

TEST_F(ServerBrowserTest, ChoosingGivesTheServersAddressOrFolder)
{
    // A song: its address and what the server says of it.
    FolderFiles.FileFilter = 2;
    FolderFiles.StartServerPlace = dialogs::ServerPlace { MiniDlna::Udn, QString::fromUtf8("거실 NAS"),
                                                          ContainerPath(servers_, { "Browse Folders", "Music", QString::fromUtf8("재즈") }),
                                                          { "Browse Folders", "Music", QString::fromUtf8("재즈") } };
    Run([&] {
        ASSERT_TRUE(PumpUntil([&] { return !form_.Browsing() && form_.ServerPlace().has_value(); }));
        Open(QString::fromUtf8("사랑"), vk::Return);
    });
    // Choosing a song gives its HTTP address as the path, its extension with a leading dot, and
    // the entry with the server's tags.
    ASSERT_TRUE(FolderFiles.Chosen);
    EXPECT_TRUE(FolderFiles.ResultPath.startsWith("http://127.0.0.1:")) << FolderFiles.ResultPath.toStdString();
    EXPECT_EQ(FolderFiles.ResultExt, ".mp3");
    ASSERT_TRUE(FolderFiles.ResultServerEntry.has_value());
    EXPECT_EQ(FolderFiles.ResultServerEntry->Artist, QString::fromUtf8("가수"));

    // A folder (mode 2): Enter on it chooses it, with the way down to it.
    FolderFiles.BrowseMode = 2;
    // Cleared so that the second run's result cannot be left over from the first.
    FolderFiles.Chosen = false;
    FolderFiles.StartServerPlace = dialogs::ServerPlace { MiniDlna::Udn, QString::fromUtf8("거실 NAS"),
                                                          ContainerPath(servers_, { "Browse Folders", "Music" }),
                                                          { "Browse Folders", "Music" } };
    Run([&] {
        ASSERT_TRUE(PumpUntil([&] { return !form_.Browsing() && form_.ServerPlace().has_value(); }));
        EXPECT_EQ(Texts(), QStringList({ kBack, QString::fromUtf8("[ 재즈 ]") })) << "files are not listed when choosing a folder";
        form_.SelectRow(1);
        form_.PressKey(vk::Return);
    });
    ASSERT_TRUE(FolderFiles.Chosen);
    ASSERT_TRUE(FolderFiles.ResultServerPlace.has_value());
    EXPECT_EQ(FolderFiles.ResultServerPlace->Udn, MiniDlna::Udn);
    // The chosen folder comes back as the whole id path, root id included.
    EXPECT_EQ(FolderFiles.ResultServerPlace->ContainerIds,
              ContainerPath(servers_, { "Browse Folders", "Music", QString::fromUtf8("재즈") }));
    // When a folder is chosen, the result path is the shown name, not an address.
    EXPECT_EQ(FolderFiles.ResultPath, QString::fromUtf8("거실 NAS / Browse Folders / Music / 재즈"));
}

// Uses a server of its own, because freezing it would break the shared one for the other tests.
TEST(ServerBrowserStopped, NoticeWithinTheTimeOutAndKeysStillAnswered)
{
    ASSERT_EQ(OwnNetworkFailure(), "");
    FillMonitorTable();
    MiniDlna server;
    ASSERT_TRUE(MakeLibrary(server.MediaDir()));
    ASSERT_TRUE(server.Start());
    upnp::MediaServers servers;
    servers.AddServerAt(server.DescriptionUrl());
    ASSERT_TRUE(PumpUntil([&] { return servers.Find(MiniDlna::Udn).has_value(); }));
    constexpr int timeoutMs = 2000;
    servers.SetBrowseTimeout(timeoutMs);
    upnp::SetHomeServers(&servers);
    TfrmTouchFolderFiles::Volumes = OnlyRoot;
    FolderFiles = {};
    FolderFiles.FontName = QStringLiteral("NanumGothic");
    FolderFiles.BrowseMode = 1;
    // Starts at the root container "0", with no titles below the server's name.
    FolderFiles.StartServerPlace = dialogs::ServerPlace { MiniDlna::Udn, QString::fromUtf8("거실 NAS"), { "0" }, {} };
    TfrmTouchFolderFiles form;
    NoticeReader notices;
    QStringList before;
    int selectedWhileWaiting = -1;
    qint64 noticeAfterMs = -1;
    PrepareToShow(form);
    RunModal(form, { { 0, [&] {
                          // Waits for a finished listing with at least two rows, so the Down press
                          // below has a row to move to.
                          ASSERT_TRUE(PumpUntil([&] { return !form.Browsing() && form.Rows().size() >= 2; }));
                          for (const auto& r : form.Rows())
                              before << r.Text;
                          // Frozen before Right, so the request for row 0's folder hangs.
                          server.Freeze();
                          form.SelectRow(0);
                          form.PressKey(vk::Right);
                          // The request is still pending right after the key press.
                          EXPECT_TRUE(form.Browsing());
                          QElapsedTimer clock;
                          clock.start();
                          // The screen answers while the server does not.
                          form.PressKey(vk::Down);
                          // Lets the Down key take effect; the selection should move from row 0 to
                          // row 1.
                          QCoreApplication::processEvents();
                          selectedWhileWaiting = form.SelectedRow();
                          // Waits up to 2000 + 3000 = 5000 ms for the notice.
                          PumpUntil([&] { return notices.Count() > 0; }, timeoutMs + 3000);
                          noticeAfterMs = clock.elapsed();
                          form.Close();
                      } } },
             20000);
    // Thawed after the modal run; the destructor's Stop would thaw it anyway.
    server.Thaw();
    upnp::SetHomeServers(nullptr);
    TfrmTouchFolderFiles::Volumes = MountedVolumes;
    EXPECT_EQ(selectedWhileWaiting, 1);
    ASSERT_EQ(notices.Count(), 1);
    EXPECT_EQ(notices.Last().message, QString::fromUtf8("서버에 연결할 수 없습니다"));
    // The notice must come between 1900 and 3500 ms after the request, so it is driven by the
    // timeout and not by anything sooner.
    EXPECT_GE(noticeAfterMs, timeoutMs - 100);
    EXPECT_LT(noticeAfterMs, timeoutMs + 1500);
    // The folder listed before stays.
    QStringList after;
    for (const auto& r : form.Rows())
        after << r.Text;
    EXPECT_EQ(after, before);
}

} // namespace
