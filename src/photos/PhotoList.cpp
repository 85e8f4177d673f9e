#include "photos/PhotoList.h"

#include "text/TextHelpers.h"

#include <QDirIterator>
#include <QFileInfo>

namespace photos {

bool IsPhotoFileName(const QString& name)
{
    const QString ext = text::ExtensionOf(name, QLatin1Char('/')).toUpper();
    for (const char* kind : { "BMP", "JPG", "GIF", "PNG" }) {
        if (ext.contains(QLatin1String(kind)))
            return true;
    }
    return false;
}

std::vector<TPhotoEntry> ListFolderPhotos(const QString& folder)
{
    std::vector<TPhotoEntry> list;
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (!QFileInfo(dir).isDir())
        return list;
    // The iterator keeps the file system's own order.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (IsPhotoFileName(name))
            list.push_back({ dir + name, dir, name });
    }
    return list;
}

TPhotoEntry SinglePhoto(const QString& path)
{
    return { path, QString(), QFileInfo(path).fileName() };
}

} // namespace photos
