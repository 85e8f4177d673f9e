// A folder of 2,000 songs on a media server (a real MiniDLNA on loopback,
// in a network namespace of this program's own) against the same folder on
// the local disk: from the key that enters the folder in the browser until
// its first page is painted.
//
//   bench_servers [runs]     (needs root for the namespace; QT_QPA_PLATFORM defaults to offscreen)
#include "MiniDlna.h"
#include "OwnNetwork.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "upnp/MediaServers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSongs = 2000;

[[noreturn]] void Fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

// One short MP3 under 2,000 names (hard links: the server scans each as a song).
void MakeFolder(const QString& folder)
{
    QDir().mkpath(folder);
    const QString first = folder + "/song 0000.mp3";
    if (QProcess::execute("ffmpeg", { "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2",
                                      "-metadata", "title=노래 0000", first })
        != 0)
        Fail("ffmpeg could not make the song");
    for (int i = 1; i < kSongs; ++i) {
        const QString name = folder + QString("/song %1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::link(first, name) && !QFile::copy(first, name))
            Fail("cannot write the folder");
    }
}

bool Pump(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return done();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (!OwnNetworkFailure().empty())
        Fail(OwnNetworkFailure().c_str());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;

    MiniDlna server;
    const QString songs = server.MediaDir() + "/songs";
    MakeFolder(songs);
    if (!server.Start())
        Fail("MiniDLNA did not start");
    upnp::MediaServers servers;
    servers.AddServerAt(server.DescriptionUrl());
    if (!Pump([&] { return servers.Find(MiniDlna::Udn).has_value(); }, 10000))
        Fail("MiniDLNA not found");
    upnp::SetHomeServers(&servers);
    // The songs' container: the root's "Browse Folders", then "songs".
    QStringList ids { "0" };
    for (const char* title : { "Browse Folders", "songs" }) {
        const upnp::BrowseResult r = upnp::BrowseAndWait(servers, MiniDlna::Udn, ids.last());
        for (const upnp::ServerEntry& e : r.Entries)
            if (e.Container && e.Title == title)
                ids << e.Id;
    }
    if (ids.size() != 3)
        Fail("the songs' folder is not on the server");

    FillMonitorTable();
    TfrmTouchFolderFiles browser;
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    FolderFiles.BrowseMode = 1;
    FolderFiles.FileFilter = 2;
    FolderFiles.StartFolder = server.MediaDir();
    browser.hide();
    browser.SetAlphaBlend(0);
    const dialogs::ServerPlace above { MiniDlna::Udn, "MiniDLNA", { ids[0], ids[1] }, { "Browse Folders" } };
    std::vector<double> local, remote, remoteWhole;
    QTimer::singleShot(0, &browser, [&] {
        for (int i = 0; i < runs + 1; ++i) {
            // The local folder: entered from the folder above it.
            browser.ListFolder(server.MediaDir());
            browser.SelectRow(1); // [ songs ]
            browser.grab();
            QElapsedTimer t;
            t.start();
            browser.PressKey(vk::Right);
            QPixmap frame = browser.grab();
            const double l = t.nsecsElapsed() / 1e6;
            if (frame.isNull() || browser.Rows().size() != std::size_t(kSongs + 1))
                Fail("the browser did not show the local folder");

            // The same folder on the server, entered from its folder above.
            browser.ListServer(above);
            Pump([&] { return !browser.Browsing(); }, 15000);
            const auto& rows = browser.Rows();
            const auto at = std::find_if(rows.begin(), rows.end(), [](const dialogs::FolderRow& r) { return r.Text == "[ songs ]"; });
            if (at == rows.end())
                Fail("no songs folder on the server");
            browser.SelectRow(int(at - rows.begin()));
            browser.grab();
            t.restart();
            browser.PressKey(vk::Right);
            // The first page shows before the rest of the folder has come.
            Pump([&] { return browser.ServerPlace() && browser.ServerPlace()->ContainerIds.size() == 3; }, 15000);
            frame = browser.grab();
            const double r = t.nsecsElapsed() / 1e6;
            if (frame.isNull() || browser.Rows().size() < 2)
                Fail("the browser did not show the server's folder");
            Pump([&] { return !browser.Browsing(); }, 15000);
            const double whole = t.nsecsElapsed() / 1e6;
            if (browser.Rows().size() != std::size_t(kSongs + 1))
                Fail("the server's folder did not come whole");
            if (i == 0)
                continue; // warm the caches
            local.push_back(l);
            remote.push_back(r);
            remoteWhole.push_back(whole);
        }
        browser.Close();
    });
    browser.ShowModal();
    upnp::SetHomeServers(nullptr);
    std::printf("Browser, key to first painted page of a %d-song folder: media server %.2f ms, local disk %.2f ms, "
                "ratio %.1f; the server's whole folder listed after %.2f ms\n",
                kSongs, Median(remote), Median(local), Median(remote) / Median(local), Median(remoteWhole));
    return 0;
}
