/*
 * Reads, rewrites and holds the home-network settings as key=value text. Parsing sends each line
 * through SplitLine and Unescape, then fills scratch folders that count only once complete.
 * Writing walks the old text, keeps every line whose key IsKnownKey rejects, and puts KnownLines
 * in place of the first known one. ReadHomeNetwork and WriteHomeNetwork wrap this with the
 * size-limited user-file reader and a whole-file replace. The running copy lives in a
 * function-local static that SetCurrentHomeNetwork overwrites before signalling through the one
 * notifier.
 */
#include "config/HomeNetwork.h"

#include "base/UserFile.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "text/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace config {

namespace {

Q_LOGGING_CATEGORY(lcHomeNetwork, "kivora.homenetwork", QtInfoMsg)

constexpr const char* DiscoverKey = "discover-servers";
constexpr const char* FolderKinds[] = { "music", "photos", "video" };
constexpr const char* FolderFields[] = { "udn", "container", "name" };

// Maps a kind number to the matching HomeNetwork member so loops can treat music, photos and video
// alike. The table is indexed without a check, so kind must be 0, 1 or 2, in FolderKinds order.
std::optional<ServerFolder> HomeNetwork::*FolderOf(int kind)
{
    static std::optional<ServerFolder> HomeNetwork::*const members[] = { &HomeNetwork::music, &HomeNetwork::photos,
                                                                         &HomeNetwork::video };
    return members[kind];
}

struct Line {
    QByteArray key;   // trimmed; empty for a comment, a blank or a line without '='
    QByteArray value; // trimmed, still escaped
};

// Only the first line may carry a byte-order mark, so callers pass first as true for index 0 only.
// Lines to ignore get an empty key: "=x" has its '=' at 0 and counts as keyless, while "a = b "
// gives key "a" and value "b".
Line SplitLine(QByteArray line, bool first)
{
    if (first && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3); // a byte-order mark from a Windows editor
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArray trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf('=');
    if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith(';') || equals <= 0)
        return {};
    return { trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed() };
}

// An empty key never matches, so comments and blank lines count as unknown and HomeNetworkText
// keeps them.
bool IsKnownKey(const QByteArray& key)
{
    if (key == DiscoverKey)
        return true;
    for (const char* kind : FolderKinds)
        for (const char* field : FolderFields)
            if (key == QByteArray(kind) + '.' + field)
                return true;
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes stand for the bytes a line cannot hold as they are.
std::optional<QString> Unescape(const QByteArray& value)
{
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            bytes += value[i];
            continue;
        }
        // A percent needs two characters after it, so a value ending in "%4" is refused whole.
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = HexDigit(value[i + 1]);
        const int low = HexDigit(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
        i += 2;
    }
    // The decoded bytes must be valid UTF-8; otherwise the line is treated as damaged rather than
    // read with replacement characters.
    if (!text::IsUtf8(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

// Percent-encodes control bytes, DEL, '%' itself, and a space or tab at the first or last byte,
// which SplitLine's trimming would otherwise drop. For example, "a%b" becomes "a%25b" and a
// leading tab becomes "%09"; other bytes, including the UTF-8 of non-ASCII text, pass unchanged.
QByteArray Escape(const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool edgeBlank = (c == ' ' || c == '\t') && (i == 0 || i == bytes.size() - 1);
        if (c < 0x20 || c == 0x7F || c == '%' || edgeBlank)
            out += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        else
            out += char(c);
    }
    return out;
}

std::optional<bool> ParseSwitch(const QString& value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("on") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("off") || v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QByteArray KnownLines(const HomeNetwork& network)
{
    // The discover line is always written, so a rewrite records the switch even when it is off.
    QByteArray out = QByteArray(DiscoverKey) + '=' + (network.discoverServers ? "on" : "off") + '\n';
    for (int kind = 0; kind < 3; ++kind) {
        const std::optional<ServerFolder>& folder = network.*FolderOf(kind);
        if (!folder)
            continue;
        const QByteArray prefix = QByteArray(FolderKinds[kind]) + '.';
        out += prefix + "udn=" + Escape(folder->udn) + '\n';
        for (const QString& id : folder->containerIds)
            out += prefix + "container=" + Escape(id) + '\n';
        out += prefix + "name=" + Escape(folder->shownName) + '\n';
    }
    return out;
}

QString FilePath(const QString& dataFolder) { return dataFolder + QLatin1Char('/') + QLatin1String(HomeNetworkFileName); }

HomeNetwork& Current()
{
    static HomeNetwork current;
    return current;
}

} // namespace

// Later lines win: a repeated udn or name replaces the earlier one, while container lines
// accumulate in file order. A line with a bad escape is dropped whole, and a discover value that
// is not a switch word leaves discoverServers at false.
HomeNetwork ParseHomeNetwork(const QByteArray& text)
{
    HomeNetwork network;
    ServerFolder folders[3];
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const Line line = SplitLine(lines[n], n == 0);
        if (line.key.isEmpty())
            continue;
        const std::optional<QString> value = Unescape(line.value);
        if (!value)
            continue;
        if (line.key == DiscoverKey) {
            if (const std::optional<bool> on = ParseSwitch(*value))
                network.discoverServers = *on;
            continue;
        }
        for (int kind = 0; kind < 3; ++kind) {
            const QByteArray prefix = QByteArray(FolderKinds[kind]) + '.';
            if (!line.key.startsWith(prefix))
                continue;
            const QByteArray field = line.key.mid(prefix.size());
            if (field == "udn")
                folders[kind].udn = *value;
            else if (field == "container" && !value->isEmpty())
                folders[kind].containerIds << *value;
            else if (field == "name")
                folders[kind].shownName = *value;
        }
    }
    // A folder needs both a UDN and at least one container id; otherwise its member stays unset
    // even when a name was given.
    for (int kind = 0; kind < 3; ++kind)
        if (!folders[kind].udn.isEmpty() && !folders[kind].containerIds.isEmpty())
            network.*FolderOf(kind) = folders[kind];
    return network;
}

QByteArray HomeNetworkText(const QByteArray& old, const HomeNetwork& network)
{
    QByteArray out;
    bool placed = false;
    if (old.isEmpty())
        out = "# 나리온: 홈 네트워크의 미디어\n";
    QList<QByteArray> lines = old.split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, and dropping that piece avoids adding
    // a blank line on each rewrite. An empty old text splits into one empty piece, which is
    // dropped here too.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (!IsKnownKey(SplitLine(lines[n], n == 0).key)) {
            out += lines[n] + '\n';
            continue;
        }
        // Known lines after the first are dropped, because KnownLines has already written the
        // whole current set at the first one's place.
        if (!placed)
            out += KnownLines(network);
        placed = true;
    }
    if (!placed)
        out += KnownLines(network);
    return out;
}

HomeNetwork ReadHomeNetwork(const QString& dataFolder)
{
    const base::UserFileBytes file = base::ReadUserFile(FilePath(dataFolder), MaxHomeNetworkFileBytes);
    if (!file.Ok()) {
        // A missing file is the ordinary first-run case and stays silent; any other failure is
        // logged. Either way the defaults are returned.
        if (file.Refusal != base::FileRefusal::CannotOpen || file.Error != ENOENT)
            qCWarning(lcHomeNetwork) << FilePath(dataFolder) << "not read:" << file.Reason();
        return {};
    }
    return ParseHomeNetwork(file.Bytes);
}

bool WriteHomeNetwork(const QString& dataFolder, const HomeNetwork& network, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(dataFolder))
        return refuse(QStringLiteral("cannot make the folder %1").arg(dataFolder));
    const QString path = FilePath(dataFolder);
    const base::UserFileBytes old = base::ReadUserFile(path, MaxHomeNetworkFileBytes);
    QByteArray kept;
    if (old.Ok()) {
        kept = old.Bytes;
    } else if (old.Refusal == base::FileRefusal::TooLarge) {
        // Not a file this program wrote; it stays whole under another name.
        const QByteArray from = QFile::encodeName(path);
        const QByteArray aside = from + ".damaged";
        ::unlink(aside.constData());
        if (::link(from.constData(), aside.constData()) != 0)
            return refuse(QStringLiteral("cannot keep the oversized file aside: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    } else if (!(old.Refusal == base::FileRefusal::CannotOpen && old.Error == ENOENT)) {
        // Rewriting what could not be read would lose its other lines.
        return refuse(old.Reason());
    }
    return ReplaceWholeFile(path, HomeNetworkText(kept, network), error);
}

bool WriteHomeNetwork(const QString& dataFolder, const HomeNetwork& network)
{
    QString error;
    if (WriteHomeNetwork(dataFolder, network, &error))
        return true;
    qCWarning(lcHomeNetwork) << FilePath(dataFolder) << "not written:" << error;
    return false;
}

const HomeNetwork& CurrentHomeNetwork() { return Current(); }

void SetCurrentHomeNetwork(const HomeNetwork& network)
{
    Current() = network;
    // This is emitted every time, even when network equals the previous value.
    Q_EMIT HomeNetworkEvents()->Changed(Current());
}

void LoadHomeNetwork() { SetCurrentHomeNetwork(ReadHomeNetwork(UserFolder)); }

HomeNetworkNotifier* HomeNetworkEvents()
{
    static HomeNetworkNotifier notifier;
    return &notifier;
}

} // namespace config
