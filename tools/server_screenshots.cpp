// The folder browser with a media server of the home network in it, over
// the idle main screen of a 1920 x 1080 monitor: the drives with the
// server's row, and a folder of the server with its songs. The server is a
// real MiniDLNA on loopback, in a network namespace of this program's own
// (so it needs root).
//
//   server_screenshots DIR
#include "MiniDlna.h"
#include "OwnNetwork.h"
#include "ScreenshotSupport.h"
#include "ServerFixture.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "toolkit/Fonts.h"
#include "upnp/MediaServers.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// Starts MiniDLNA serving a library made by MakeLibrary, waits until the home-server list finds it
// by its UDN, then opens the main screen and shows the folder browser modally twice, saving a
// composite of the two each time. Each shot refills FolderFiles from the settings, queues an
// arrangement to run inside the browser's modal loop, waits out the fade-in, saves, and presses
// Escape so ShowModal returns. The exit status is 0 only when both captures were saved and the
// jazz container path has four entries.
int main(int argc, char** argv)
{
    // A non-empty message means the program's own network could not be set up, and nothing else is
    // started.
    if (!OwnNetworkFailure().empty()) {
        std::fprintf(stderr, "server_screenshots: %s\n", OwnNetworkFailure().c_str());
        return 1;
    }
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    screenshots::UseOffscreenMonitor(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("나리온"));
    toolkit::InstallFontSubstitutions();

    MiniDlna server;
    if (!MakeLibrary(server.MediaDir()) || !server.Start()) {
        std::fprintf(stderr, "server_screenshots: MiniDLNA did not start\n");
        return 1;
    }
    upnp::MediaServers servers;
    servers.AddServerAt(server.DescriptionUrl());
    // The server's description is fetched in the background, so the events are pumped until Find
    // knows the UDN before anything reads the list.
    if (!PumpUntil([&] { return servers.Find(MiniDlna::Udn).has_value(); })) {
        std::fprintf(stderr, "server_screenshots: MiniDLNA not found\n");
        return 1;
    }
    // Cleared again before the function ends, while servers is still alive.
    upnp::SetHomeServers(&servers);
    const QStringList jazzTitles { "Browse Folders", "Music", QString::fromUtf8("재즈") };
    // Used both for the second shot and for the exit check.
    const QStringList jazz = ContainerPath(servers, jazzTitles);

    QTemporaryDir appFolder;
    TfrmKivora mainScreen(appFolder.path());
    mainScreen.FormActivate();
    QApplication::processEvents();
    TfrmTouchFolderFiles browser;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    int failures = 0;

    const auto shoot = [&](const char* file, const std::function<void()>& arrange) {
        FolderFiles = {};
        FolderFiles.FontName = Settings.FontName.Get();
        FolderFiles.FontSize = Settings.FontSize;
        FolderFiles.FontColor = Settings.FontColor;
        FolderFiles.MenuColor = Settings.MenuColor;
        // 200 dims the browser when transparency is on; 255 is fully opaque.
        FolderFiles.Alpha = IsOn(Settings.Transparency) ? 200 : 255;
        FolderFiles.Title = QString::fromUtf8("음악 파일을 선택하세요");
        FolderFiles.BrowseMode = 1;
        FolderFiles.FileFilter = 2;
        FolderFiles.StartFolder = QDir::rootPath();
        FolderFiles.MonitorLeft = m.Left;
        FolderFiles.MonitorWidth = m.Width;
        FolderFiles.MonitorHeight = m.Height;
        browser.hide();
        // Hidden at alpha 0 before each ShowModal, so both shots start the fade-in from the same
        // state.
        browser.SetAlphaBlend(0);
        // The zero-delay timer fires only once ShowModal's loop runs, and the Escape it ends with
        // is what lets ShowModal return to the next shot.
        QTimer::singleShot(0, &browser, [&] {
            arrange();
            PumpUntil([&] { return false; }, 300); // the fade-in
            const QImage screen = screenshots::Composite(mainScreen, browser);
            const QString path = folder + QLatin1Char('/') + QLatin1String(file);
            if (screen.isNull() || !screen.save(path, "PNG")) {
                std::fprintf(stderr, "server_screenshots: could not capture %s\n", file);
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(path));
            }
            browser.PressKey(vk::Escape);
        });
        browser.ShowModal();
    };

    shoot("browser_server_drives.png", [&] {
        browser.ListDrives();
        const auto& rows = browser.Rows();
        // Selects the rows that carry a non-empty Server, which are the media servers among the
        // drives.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].Server.isEmpty())
                browser.SelectRow(int(i));
    });
    shoot("browser_server_folder.png", [&] {
        browser.ListServer({ MiniDlna::Udn, QString::fromUtf8("거실 NAS"), jazz, jazzTitles });
        // Row 1 exists only after the listing has finished, so the selection waits for Browsing to
        // go false.
        PumpUntil([&] { return !browser.Browsing(); });
        browser.SelectRow(1);
    });
    upnp::SetHomeServers(nullptr);
    return failures == 0 && jazz.size() == 4 ? 0 : 1;
}
