#include "shell/MediaKinds.h"

#include "platform/FolderEntries.h"
#include "text/Collation.h"

#include <QFile>

#include <algorithm>

namespace shell {

namespace {

// The extension as the Windows name functions give it: from the last dot on.
QStringView DottedExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : QStringView(fileName).mid(dot);
}

bool ContainsAny(QStringView ext, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return ext.contains(QLatin1String(w), Qt::CaseInsensitive); });
}

} // namespace

bool TakenForMediaKind(const QString& fileName, int kind)
{
    const QStringView ext = DottedExtension(fileName);
    switch (kind) {
    case 0: return true;
    case 1: return ContainsAny(ext, { "AVI", "MPG", "WMV", "SWF", "FLV", "MKV", "ASF" });
    case 2: return ContainsAny(ext, { "MP3", "WAV", "WMA" });
    case 3: return ContainsAny(ext, { "BMP", "JPG", "GIF", "PNG" });
    default: return false;
    }
}

PickedKind ClassifyPickedFile(const QString& ext)
{
    if (ContainsAny(ext, { "avi", "mpg", "wmv", "swf", "flv", "mkv", "asf" }))
        return PickedKind::Video;
    if (ContainsAny(ext, { "mp3", "wav", "wma" }))
        return PickedKind::Music;
    // Only these two: the viewer shows GIF and PNG in a folder, but a single
    // one picked here counts as not supported.
    if (ContainsAny(ext, { "jpg", "bmp" }))
        return PickedKind::Photo;
    return PickedKind::Unsupported;
}

std::vector<QString> MediaFilesIn(const QString& folder, int kind, bool* readable)
{
    std::vector<QString> names;
    const bool ok = ForEachFolderEntry(QFile::encodeName(folder), [&](std::string_view name, EntryType type) {
        if (type != EntryType::File)
            return;
        QString decoded = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (TakenForMediaKind(decoded, kind))
            names.push_back(std::move(decoded));
    });
    if (readable)
        *readable = ok;

    text::SortKorean(names);
    return names;
}

bool IsJpegName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

} // namespace shell
