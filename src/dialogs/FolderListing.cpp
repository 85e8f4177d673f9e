#include "dialogs/FolderListing.h"

#include "platform/FolderEntries.h"
#include "text/TextHelpers.h"

#include <QCollator>
#include <QFile>

#include <algorithm>

namespace dialogs {

QString BackEntryText() { return QString::fromUtf8("[ ← 앞으로 ]"); }

QString BracketedText(const QString& name) { return QStringLiteral("[ ") + name + QStringLiteral(" ]"); }

bool PassesFileFilter(const QString& fileName, int fileFilter)
{
    static const char* const video[] = { "mpg", "avi", "mkv", "wmv", "flv", "swf", "mp4", "asf" };
    static const char* const audio[] = { "mp3", "wav", "wma", "asf", "ogg" };
    static const char* const image[] = { "jpg", "png", "bmp" };
    const auto among = [&](const auto& words) {
        const QString ext = text::ExtensionOf(fileName);
        return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return ext == QLatin1String(w); });
    };
    switch (fileFilter) {
    case 0: return true;
    case 1: return among(video);
    case 2: return among(audio);
    case 3: return among(image);
    default: return false;
    }
}

bool ReadFolderRows(const QByteArray& folder, const ListingOptions& options, std::vector<FolderRow>& rows)
{
    rows.clear();
    const QString shown = QFile::decodeName(folder);
    if (options.ShowFolders && options.BackEntry)
        rows.push_back({ RowKind::Back, BackEntryText(), shown, {} });
    const bool ok = ForEachFolderEntry(folder, [&](std::string_view name, EntryType type) {
        if (name.front() == '.')
            return;
        const QByteArray native(name.data(), qsizetype(name.size()));
        if (type == EntryType::Folder) {
            if (options.ShowFolders)
                rows.push_back({ RowKind::Folder, BracketedText(QFile::decodeName(native)), shown, native });
            return;
        }
        if (!options.ListFiles)
            return;
        QString fileName = QFile::decodeName(native);
        if (PassesFileFilter(fileName, options.FileFilter))
            rows.push_back({ RowKind::File, std::move(fileName), shown, native });
    });
    if (!ok)
        rows.clear();
    return ok;
}

namespace {

int GroupOf(RowKind kind)
{
    switch (kind) {
    case RowKind::Back: return 0;
    case RowKind::Drive: return 1;
    case RowKind::Folder: return 2;
    case RowKind::File: return 3;
    case RowKind::Channel: return 4;
    }
    return 5;
}

} // namespace

void SortRows(std::vector<FolderRow>& rows)
{
    // Sort keys once per row: comparing them is a plain byte comparison,
    // which keeps a folder of many thousand files quick to order.
    QCollator collator(QLocale(QLocale::Korean, QLocale::SouthKorea));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    struct Keyed {
        int group;
        QCollatorSortKey key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed.push_back({ GroupOf(rows[i].Kind), collator.sortKey(rows[i].Text), i });
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        // Drives keep the order the volume list gives them ("/" first).
        if (a.group == GroupOf(RowKind::Drive))
            return false;
        const int c = a.key.compare(b.key);
        if (c != 0)
            return c < 0;
        // Names the collation takes for equal still get a fixed order.
        return rows[a.index].Text < rows[b.index].Text;
    });
    std::vector<FolderRow> sorted;
    sorted.reserve(rows.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(rows[k.index]));
    rows = std::move(sorted);
}

QByteArray NativeParent(const QByteArray& folder)
{
    QByteArray q = folder;
    if (q.endsWith('/'))
        q.chop(1);
    const qsizetype slash = q.lastIndexOf('/');
    return slash < 0 ? QByteArray("/") : q.left(slash + 1);
}

} // namespace dialogs
