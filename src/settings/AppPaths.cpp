/*
 * Finds the executable's folder and decides where the settings file and user folder go: beside the
 * executable in a portable folder, else under the XDG folders. InitAppPaths fills the three
 * globals and has to run before anything reads them.
 */
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

QString AppFolder;
QString UserFolder;
QString SettingsFile;

QString GetAppFolder()
{
    // Before an application object exists, the folder is read from /proc/self/exe.
    QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // A program in / gives "/", chopped to "", so AppFolder + "/name" never doubles the slash.
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

namespace {

// A folder nobody may write by its mode stays untouched, also for root,
// whom access() always lets write.
bool WritableFolder(const QString& folder)
{
    // An empty folder stands for the root, matching GetAppFolder's result for /.
    const QByteArray name = QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder);
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0222) != 0
        && ::access(name.constData(), W_OK) == 0;
}

QString XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    QString base = qEnvironmentVariable(variable);
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
    // Trailing slashes go but a lone "/" stays: "/tmp/x//" gives "/tmp/x/kivora".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/kivora");
}

} // namespace

bool IsPortableFolder(const QString& appFolder)
{
    // An installed layout wins even over a writable folder, as the program folder is for root.
    if (QFileInfo(appFolder + QStringLiteral("/../share/kivora")).isDir())
        return false;
    return WritableFolder(appFolder);
}

QString ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
QString DataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

void InitAppPaths(const QString& appFolder)
{
    AppFolder = appFolder;
    if (IsPortableFolder(appFolder)) {
        UserFolder = AppFolder + QStringLiteral("/USER");
        SettingsFile = AppFolder + QStringLiteral("/Kivora.ini");
        return;
    }
    const QString config = ConfigFolder();
    UserFolder = DataFolder() + QStringLiteral("/USER");
    SettingsFile = config + QStringLiteral("/Kivora.ini");
    // A failure here shows later, where a save reports it to the user.
    QDir().mkpath(config);
    QDir().mkpath(UserFolder);
}

void InitAppPaths() { InitAppPaths(GetAppFolder()); }

QString FileVersionText() { return QStringLiteral(KIVORA_VERSION); }
