/*
 * Turns one container's entries from a media server into browser rows, and decides which items a
 * filter lets through. Folder rows keep the container id both as their second column and as their
 * native name. File rows keep the resource URL as their second column and the item id as their
 * native name, which the browser later matches to find the entry again.
 */
#include "dialogs/ServerRows.h"

#include "text/ShownText.h"

namespace dialogs {

QString ServerPlace::ShownName() const
{
    QStringList parts { ServerName };
    parts += Titles;
    return parts.join(QStringLiteral(" / "));
}

bool ServerEntryPasses(const upnp::ServerEntry& entry, int fileFilter)
{
    if (entry.Container || entry.Url.isEmpty())
        return false;
    const QString major = entry.MimeType.section(QLatin1Char('/'), 0, 0);
    switch (fileFilter) {
    case 0: return true;
    // A matching major type passes at once; one that does not match falls through to the checks
    // below.
    case 1: if (major == QLatin1String("video")) return true; break;
    case 2: if (major == QLatin1String("audio")) return true; break;
    case 3: if (major == QLatin1String("image")) return true; break;
    default: return false;
    }
    // A known major type of another kind is not this kind, whatever the name.
    if (major == QLatin1String("video") || major == QLatin1String("audio") || major == QLatin1String("image"))
        return false;
    // "x." is put in front so that the local-file test sees a file name: "mp3" becomes "x.mp3".
    const QByteArray name = QByteArray("x.") + upnp::ExtensionOf(entry).toUtf8();
    return PassesFileFilter(std::string_view(name.constData(), std::size_t(name.size())), fileFilter);
}

std::vector<FolderRow> ServerRows(const std::vector<upnp::ServerEntry>& entries, const ListingOptions& options)
{
    std::vector<FolderRow> rows;
    if (options.ShowFolders && options.BackEntry)
        rows.push_back({ RowKind::Back, BackEntryText(), {}, {} });
    if (options.ShowFolders) {
        for (const upnp::ServerEntry& e : entries) {
            if (e.Container)
                rows.push_back({ RowKind::Folder, BracketedText(text::ShownText(e.Title)), e.Id, e.Id.toUtf8() });
        }
    }
    if (options.ListFiles) {
        for (const upnp::ServerEntry& e : entries) {
            if (ServerEntryPasses(e, options.FileFilter))
                rows.push_back({ RowKind::File, text::ShownText(e.Title), e.Url, e.Id.toUtf8() });
        }
    }
    return rows;
}

QString ServerUnreachableText() { return QString::fromUtf8("서버에 연결할 수 없습니다"); }

} // namespace dialogs
