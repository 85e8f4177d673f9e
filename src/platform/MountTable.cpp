/*
 * Reads volume facts from text alone: ParseMountLine splits and unescapes mount table lines,
 * IsNetworkFileSystem sorts their types, and NetworkShareName and GvfsShareName turn a source or a
 * GVFS folder name into "share (server)" text. OnNetworkVolume joins a test for the GVFS folder
 * with a walk over the parsed lines.
 */
#include "platform/MountTable.h"

#include "base/FileNames.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace {

bool IsSmbType(const QByteArray& type) { return type == "cifs" || type == "smb3" || type == "smbfs"; }
bool IsNfsType(const QByteArray& type) { return type == "nfs" || type == "nfs4"; }

QByteArray UnescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        // A backslash with three octal digits becomes the byte d1*64 + d2*8 + d3, so \040 gives
        // 32, a space; any other backslash is kept as it is.
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

QString ShareAndServer(const QString& share, const QString& server)
{
    if (server.isEmpty())
        return {};
    // No server means no name at all; no share leaves the server alone.
    return share.isEmpty() ? server : QStringLiteral("%1 (%2)").arg(share, server);
}

QString LastPart(const QByteArray& path)
{
    // The last non-empty part: "/export/music/" gives "music", "/" gives "/", an empty path
    // nothing.
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (!it->isEmpty())
            return QString::fromUtf8(*it);
    return path.startsWith('/') ? QStringLiteral("/") : QString();
}

} // namespace

std::optional<MountEntry> ParseMountLine(const QByteArray& line)
{
    // Whitespace runs are collapsed first; fields past the third are ignored.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3 || fields[0].isEmpty())
        return std::nullopt;
    return MountEntry { UnescapeMountField(fields[0]), UnescapeMountField(fields[1]), UnescapeMountField(fields[2]) };
}

bool IsNetworkFileSystem(const QByteArray& type)
{
    static const char* const others[] = { "9p", "afs", "ceph", "davfs", "glusterfs", "fuse.sshfs", "fuse.rclone",
                                          "fuse.curlftpfs" };
    return IsSmbType(type) || IsNfsType(type)
        || std::any_of(std::begin(others), std::end(others), [&](const char* t) { return type == t; });
}

QString NetworkShareName(const MountEntry& entry)
{
    const QByteArray& source = entry.source;
    if (IsSmbType(entry.type)) {
        // "//server/share/folder" (mount.cifs also takes backslashes)
        QByteArray path = source;
        path.replace('\\', '/');
        if (!path.startsWith("//"))
            return {};
        QList<QByteArray> parts = path.mid(2).split('/');
        // Empty parts are dropped, so "//nas//music/sub" gives "music/sub (nas)"; a source naming
        // only the server is no share.
        parts.removeAll(QByteArray());
        if (parts.size() < 2)
            return {};
        const QString server = QString::fromUtf8(parts.takeFirst());
        return ShareAndServer(QString::fromUtf8(parts.join('/')), server);
    }
    if (IsNfsType(entry.type)) {
        // "server:/export/path", "[fe80::1]:/export/path"
        qsizetype colon = -1;
        QByteArray server;
        if (source.startsWith('[')) {
            // For "[fe80::1]:/export" the bracket closes at 8, the server is "fe80::1" and colon
            // moves to 9, the colon proper; without "]:" colon stays -1 and the source is refused.
            colon = source.indexOf("]:");
            server = source.mid(1, colon - 1);
            colon = colon < 0 ? -1 : colon + 1;
        } else {
            colon = source.indexOf(':');
            server = source.left(colon);
        }
        // A source without a colon, or one starting with a colon, has no server.
        if (colon <= 0 || server.isEmpty())
            return {};
        return ShareAndServer(LastPart(source.mid(colon + 1)), QString::fromUtf8(server));
    }
    return {};
}

QString GvfsShareName(const QByteArray& folderName)
{
    static const char* const kinds[] = { "smb-share", "smb-server", "nfs", "sftp", "ftp", "ftps", "dav", "davs",
                                         "afp-volume", "afp-server" };
    const qsizetype colon = folderName.indexOf(':');
    const QByteArray kind = folderName.left(colon);
    // The kind before the first colon must be a network one; a name with no colon or an empty kind
    // is refused.
    if (colon <= 0 || std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; }))
        return {};
    QHash<QByteArray, QString> keys;
    for (const QByteArray& pair : folderName.mid(colon + 1).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            keys.insert(pair.left(equals), QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    // host stands in for server and volume for share; without either share the last part of prefix
    // is used, and a share of "/" is dropped, so "sftp:host=box" gives "box".
    const QString server = keys.value("server", keys.value("host"));
    QString share = keys.value("share", keys.value("volume"));
    if (share.isEmpty() && keys.contains("prefix"))
        share = LastPart(keys.value("prefix").toUtf8());
    if (share == QLatin1String("/"))
        share.clear();
    return ShareAndServer(share, server);
}

bool OnNetworkVolume(const QString& path, const QByteArray& table, const QString& runtimeFolder)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const auto within = [&](const QString& folder) {
        return folder == QLatin1String("/") || clean == folder || clean.startsWith(folder + QLatin1Char('/'));
    };
    // Anything under the gvfs folder of an absolute runtime folder counts as network before the
    // table is read.
    if (runtimeFolder.startsWith(QLatin1Char('/')) && within(QDir::cleanPath(runtimeFolder + QStringLiteral("/gvfs"))))
        return true;
    // The last mount at the longest mount point is the one the path is on.
    qsizetype longest = -1;
    bool network = false;
    for (const QByteArray& line : table.split('\n')) {
        const std::optional<MountEntry> entry = ParseMountLine(line);
        if (!entry)
            continue;
        const QString root = QDir::cleanPath(base::NameFromNative(entry->mountPoint));
        // A mount point of equal length replaces the one before, so a later mount over the same
        // place decides. Example: "/" ext4 then "/mnt/nas" cifs, with path /mnt/nas/a, gives true.
        if (!within(root) || root.size() < longest)
            continue;
        longest = root.size();
        network = IsNetworkFileSystem(entry->type) || entry->type == "fuse.gvfsd-fuse";
    }
    return network;
}
