// Writes the settings file of a portable program folder with the demo
// library's folders, and the news feed when one is given:
//   demo_settings PROGRAM_FOLDER MUSIC PHOTOS VIDEO [NEWS_URL]
#include "settings/AppPaths.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 6) {
        std::fprintf(stderr, "usage: demo_settings PROGRAM_FOLDER MUSIC PHOTOS VIDEO [NEWS_URL]\n");
        return 2;
    }
    InitAppPaths(QDir(args[1]).absolutePath());
    LoadSettings();
    Settings.AudioFolder.Set(QDir(args[2]).absolutePath());
    Settings.PhotoFolder.Set(QDir(args[3]).absolutePath());
    Settings.VideoFolder.Set(QDir(args[4]).absolutePath());
    // The songs' covers, large and with their reflection, over the photos.
    Settings.BackgroundImageFolder.Set(QDir(args[3]).absolutePath());
    Settings.ShowAlbumArt = -1;
    Settings.AlbumArtMode = 4;
    Settings.Reflection = -1;
    if (args.size() == 6)
        Settings.NewsUrl.Set(args[5]);
    QString error;
    if (!WriteSettings(&error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(SettingsFile), qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(SettingsFile));
    return 0;
}
