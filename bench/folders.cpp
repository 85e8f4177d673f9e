// A music folder of 20,000 files:
//  - ScanFolder against a bare std::filesystem::directory_iterator loop that
//    applies the same extension test and keeps the names it takes, measured
//    in the same run, alternating;
//  - the browser: from the key that enters the folder until its first page
//    is painted.
//
//   bench_folders [runs]     (QT_QPA_PLATFORM defaults to offscreen)
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 20000;

void MakeMusicFolder(const QString& folder)
{
    for (int i = 0; i < kFiles; ++i) {
        // Mostly songs, some other files, Korean and Latin names.
        const char* ext = i % 40 == 0 ? ".txt" : i % 10 == 0 ? ".WMA" : ".mp3";
        const QString name = QString::fromUtf8(i % 2 ? "가수 %1 - 노래 제목%2" : "Artist %1 - Song title%2").arg(i % 97).arg(i) + ext;
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            std::exit(1);
        }
    }
}

// The least a program does to list the songs of a folder.
std::size_t BareLoop(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory())
            continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (ext.find("MP3") != std::string::npos || ext.find("WAV") != std::string::npos
            || ext.find("WMA") != std::string::npos)
            names.push_back(entry.path().filename().string());
    }
    return names.size();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;

    QTemporaryDir appFolder, media;
    const QString music = media.path() + QStringLiteral("/music");
    QDir().mkpath(music);
    MakeMusicFolder(music);

    TfrmKivora mainScreen(appFolder.path());
    std::vector<std::string> names;
    std::vector<double> scan, bare;
    std::size_t bareCount = 0;
    for (int i = 0; i < runs + 1; ++i) {
        QElapsedTimer t;
        t.start();
        bareCount = BareLoop(music.toStdString(), names);
        const double b = t.nsecsElapsed() / 1e6;
        t.restart();
        mainScreen.ScanFolder(music, 2);
        const double s = t.nsecsElapsed() / 1e6;
        if (i == 0)
            continue; // warm the caches
        bare.push_back(b);
        scan.push_back(s);
    }
    if (std::size_t(LastTrack + 1) != bareCount) {
        std::fprintf(stderr, "ScanFolder took %d files, the bare loop %zu\n", LastTrack + 1, bareCount);
        return 1;
    }
    std::printf("ScanFolder, %d files (%zu songs): %.2f ms, bare directory_iterator loop %.2f ms, ratio %.2f\n",
                kFiles, bareCount, Median(scan), Median(bare), Median(scan) / Median(bare));

    // The browser shows the folder above; the key enters the music folder.
    FillMonitorTable();
    TfrmTouchFolderFiles browser;
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    FolderFiles.StartFolder = media.path();
    FolderFiles.BrowseMode = 1;
    FolderFiles.FileFilter = 2;
    browser.hide();
    browser.SetAlphaBlend(0);
    std::vector<double> open;
    double first = 0;
    QTimer::singleShot(0, &browser, [&] {
        for (int i = 0; i < runs + 1; ++i) {
            browser.ListFolder(media.path());
            browser.SelectRow(1); // [ music ]
            browser.grab();
            QElapsedTimer t;
            t.start();
            browser.PressKey(vk::Right);
            // The first page as the screen gets it.
            const QPixmap frame = browser.grab();
            const double ms = t.nsecsElapsed() / 1e6;
            if (frame.isNull() || browser.Rows().size() < 1000) {
                std::fprintf(stderr, "the browser did not show the music folder\n");
                std::exit(1);
            }
            if (i > 0)
                open.push_back(ms);
            else
                first = ms;
        }
        browser.Close();
    });
    browser.ShowModal();
    std::printf("Browser, key to first painted page of %zu rows: %.2f ms, the first time in the process %.2f ms "
                "(limit 100 ms)\n",
                browser.Rows().size(), Median(open), first);
    return 0;
}
