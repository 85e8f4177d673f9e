/*
 * Builds the browser's rows from a folder on disk or from a channel list file, and puts them in
 * order. ReadFolderRows walks a folder's entries through ForEachFolderEntry and drops dot names
 * and unwanted kinds. It keeps each entry's raw name bytes beside its shown text. SortRows orders
 * rows by kind group, then by a Korean sort key held in one shared buffer. ParseChannelList
 * decodes a list by its byte-order mark or by whether it is valid UTF-8, and makes one channel row
 * per line. NativeParent steps one folder up on raw path bytes.
 */
#include "dialogs/FolderListing.h"

#include "base/FileNames.h"
#include "base/MediaExtensions.h"
#include "platform/FolderEntries.h"
#include "text/CodePage.h"
#include "text/Collation.h"
#include "text/ShownText.h"
#include "text/TextHelpers.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <string>

namespace dialogs {

QString BackEntryText() { return QString::fromUtf8("[ ← 앞으로 ]"); }

QString BracketedText(const QString& name) { return QStringLiteral("[ ") + name + QStringLiteral(" ]"); }

bool PassesFileFilter(std::string_view fileName, int fileFilter)
{
    // The browser's own audio list keeps .asf, a container of WMA songs too.
    static const char* const audio[] = { "mp3", "wav", "wma", "asf", "ogg" };
    static const char* const image[] = { "jpg", "png", "bmp" };
    // The extension is whatever follows the last dot: "a.b.MP3" gives "MP3". A name without a dot
    // gets an empty extension; filter 0 passes it all the same.
    const std::size_t dot = fileName.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
    switch (fileFilter) {
    case 0: return true;
    case 1: return base::IsOneOf(ext, base::VideoExtensions) || base::IsOneOf(ext, base::NewerVideoExtensions);
    case 2: return base::IsOneOf(ext, audio) || base::IsOneOf(ext, base::NewerMusicExtensions);
    case 3: return base::IsOneOf(ext, image) || base::IsOneOf(ext, base::NewerPhotoExtensions);
    default: return false;
    }
}

bool ReadFolderRows(const QByteArray& folder, const ListingOptions& options, std::vector<FolderRow>& rows)
{
    rows.clear();
    const QString shown = base::NameFromNative(folder);
    // The back row carries the listed folder's shown path in its second column and has no native
    // name; its target is worked out from the folder instead.
    if (options.ShowFolders && options.BackEntry)
        rows.push_back({ RowKind::Back, BackEntryText(), shown, {} });
    const bool ok = ForEachFolderEntry(folder, [&](std::string_view name, EntryType type) {
        if (name.front() == '.')
            return;
        const bool wanted = type == EntryType::Folder
            ? options.ShowFolders
            : options.ListFiles && PassesFileFilter(name, options.FileFilter);
        if (!wanted)
            return;
        const QString text = text::ShownText(base::NameFromNative(name));
        QByteArray native(name.data(), qsizetype(name.size()));
        if (type == EntryType::Folder)
            rows.push_back({ RowKind::Folder, BracketedText(text), shown, std::move(native) });
        else
            rows.push_back({ RowKind::File, text, shown, std::move(native) });
    });
    // A folder that fails partway leaves no half listing: the rows read so far, the back entry
    // included, are dropped.
    if (!ok)
        rows.clear();
    return ok;
}

namespace {

// Gives each kind its place in the sorted order; 5 is returned only for a value outside the enum's
// five.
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
    // All keys in one buffer: a large folder sorts without an allocation per row.
    std::string keys;
    struct Keyed {
        int group;
        std::size_t offset, size, index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t offset = keys.size();
        text::AppendKoreanSortKey(rows[i].Text, keys);
        // Each row's key is the slice [offset, offset + size) of the shared buffer. The original
        // index lets the sorted result be rebuilt by moving rows, and it serves as the last
        // tie-break.
        keyed.push_back({ GroupOf(rows[i].Kind), offset, keys.size() - offset, i });
    }
    const auto key = [&](const Keyed& k) { return std::string_view(keys).substr(k.offset, k.size); };
    // std::sort is not stable, so ties fall to the original index: two channels both shown as
    // "News" keep their input order.
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        // Drives keep the order the volume list gives them ("/" first), and
        // rows of equal text (channels) the order they came in.
        if (a.group != GroupOf(RowKind::Drive)) {
            const int c = key(a).compare(key(b));
            if (c != 0)
                return c < 0;
        }
        return a.index < b.index;
    });
    std::vector<FolderRow> sorted;
    sorted.reserve(rows.size());
    // Rows are moved, not copied, out of the old vector, and that vector is then replaced whole.
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(rows[k.index]));
    rows = std::move(sorted);
}

namespace {

// A byte-order mark says how the list is written; without one a list saved
// here is UTF-8 and one written on Windows is in code page 949.
QString DecodeChannelList(const QByteArray& bytes)
{
    // FF FE marks UTF-16 little-endian and FE FF big-endian; the two mark bytes are skipped before
    // decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8(bytes.mid(3));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    // The decoder reports an error only after the run, so the whole buffer is tried as UTF-8
    // first, and only a failure switches to code page 949.
    return utf8.hasError() ? text::FromCodePage949(bytes) : decoded;
}

} // namespace

std::vector<FolderRow> ParseChannelList(const QByteArray& bytes)
{
    const QString decoded = DecodeChannelList(bytes);
    // Lines end in CR LF, or in either alone.
    std::vector<FolderRow> rows;
    qsizetype start = 0;
    const qsizetype n = decoded.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && decoded[end] != QLatin1Char('\r') && decoded[end] != QLatin1Char('\n'))
            ++end;
        // Every line gives a row, an empty one between two breaks included.
        const QString line = decoded.mid(start, end - start);
        rows.push_back({ RowKind::Channel, text::ShownText(text::TagValue(line, QStringLiteral("channel"))),
                         text::TagValue(line, QStringLiteral("url")), {} });
        // A CR directly followed by LF is one break: "a\r\nb\n" gives the lines "a" and "b" and no
        // third.
        if (end < n && decoded[end] == QLatin1Char('\r') && end + 1 < n && decoded[end + 1] == QLatin1Char('\n'))
            ++end;
        // A last line break ends the last line; it does not start another.
        start = end + 1;
    }
    return rows;
}

QByteArray NativeParent(const QByteArray& folder)
{
    QByteArray q = folder;
    if (q.endsWith('/'))
        q.chop(1);
    const qsizetype slash = q.lastIndexOf('/');
    // Examples: "/a/b/" gives "/a/"; "/a" gives "/"; "/" chops to "", which has no slash, so it
    // gives "/".
    return slash < 0 ? QByteArray("/") : q.left(slash + 1);
}

} // namespace dialogs
