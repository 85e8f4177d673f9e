#include "platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool IsFolder(const QString& path) { return !path.trimmed().isEmpty() && QFileInfo(path).isDir(); }

QStandardPaths::StandardLocation LocationOf(UserFolderKind kind)
{
    switch (kind) {
    case UserFolderKind::Videos: return QStandardPaths::MoviesLocation;
    case UserFolderKind::Music: return QStandardPaths::MusicLocation;
    case UserFolderKind::Pictures: return QStandardPaths::PicturesLocation;
    }
    return QStandardPaths::HomeLocation;
}

} // namespace

QString UserMediaFolder(UserFolderKind kind)
{
    // Qt reads the desktop's user-dirs.dirs as xdg-user-dir does, and names
    // the usual folder under home when there is none; that one may not exist.
    const QString folder = QStandardPaths::writableLocation(LocationOf(kind));
    return IsFolder(folder) ? folder : QDir::homePath();
}

QString StartFolderFor(const QString& current, const QString& fallback)
{
    return IsFolder(current) ? current : fallback;
}
