#include "photos/PhotoList.h"

#include "base/FileNames.h"
#include "base/MediaExtensions.h"
#include "platform/FolderEntries.h"
#include "text/TextHelpers.h"

#include <QFileInfo>

namespace photos {

bool IsPhotoFileName(const QString& name)
{
    const QString ext = text::ExtensionOf(name, QLatin1Char('/')).toUpper();
    for (const char* kind : { "BMP", "JPG", "GIF", "PNG" }) {
        if (ext.contains(QLatin1String(kind)))
            return true;
    }
    return base::IsOneOf(ext.toLatin1().toStdString(), base::NewerPhotoExtensions);
}

std::vector<TPhotoEntry> ListFolderPhotos(const QString& folder)
{
    std::vector<TPhotoEntry> list;
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Plain files only (a FIFO would hold the viewer up), in the file
    // system's own order, with their names as the file system has them.
    ForEachFolderEntry(base::NativeName(dir), [&](std::string_view native, EntryType type) {
        if (type != EntryType::File)
            return;
        const QString name = base::NameFromNative(native);
        if (IsPhotoFileName(name))
            list.push_back({ dir + name, dir, name });
    });
    return list;
}

TPhotoEntry SinglePhoto(const QString& path)
{
    return { path, QString(), QFileInfo(path).fileName() };
}

} // namespace photos
