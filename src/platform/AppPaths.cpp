/*
 * Finds the executable's folder and derives the program-wide folder and settings paths from it;
 * those globals stay empty until InitAppPaths runs.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

QString AppFolder;
QString UserFolder;
QString SettingsFile;

QString GetAppFolder()
{
    // Without an application object, the folder comes from resolving the /proc/self/exe link to
    // the running executable.
    QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void InitAppPaths(const QString& appFolder)
{
    AppFolder = appFolder;
    UserFolder = AppFolder + QStringLiteral("/USER");
    SettingsFile = AppFolder + QStringLiteral("/Kivora.ini");
}

void InitAppPaths() { InitAppPaths(GetAppFolder()); }

QString FileVersionText() { return QStringLiteral(KIVORA_VERSION); }
