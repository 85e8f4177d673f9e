/*
 * Decides whether the machine is online by looking for an up, non-loopback default route in the
 * kernel's IPv4 or IPv6 routing table; a test override, once set, replaces that check.
 */
#include "platform/Connection.h"

#include <QFile>
#include <QList>

namespace {

QByteArray ReadProcFile(const char* path)
{
    QFile f(QString::fromLatin1(path));
    // /proc files report size 0, so read until the end rather than by size.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr unsigned RouteUp = 0x0001;

// "Iface Destination Gateway Flags ..." with hexadecimal fields.
bool HasIpv4Default(const QByteArray& table)
{
    const QList<QByteArray> lines = table.split('\n');
    // Starts at 1 to skip the header line; a trailing empty line has too few fields and is
    // skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 4 || f[0] == "lo")
            continue;
        bool ok = false;
        const unsigned flags = f[3].toUInt(&ok, 16);
        // Destination 00000000 marks the default route, and its Flags field must carry the up bit.
        if (ok && f[1] == "00000000" && (flags & RouteUp))
            return true;
    }
    return false;
}

// "dest prefixlen src srclen nexthop metric refcnt use flags iface", no header.
bool HasIpv6Default(const QByteArray& table)
{
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 10 || f[9] == "lo")
            continue;
        bool ok = false;
        const unsigned flags = f[8].toUInt(&ok, 16);
        // A 32-digit all-zero destination with prefix length 00 is the IPv6 default route.
        if (ok && f[0] == QByteArray(32, '0') && f[1] == "00" && (flags & RouteUp))
            return true;
    }
    return false;
}

} // namespace

bool HasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes)
{
    return HasIpv4Default(ipv4Routes) || HasIpv6Default(ipv6Routes);
}

namespace {
std::optional<bool> connectedForTests;
}

void SetConnectedForTests(std::optional<bool> connected)
{
    connectedForTests = connected;
}

bool IsConnected()
{
    // Passing std::nullopt to SetConnectedForTests restores the real check.
    if (connectedForTests)
        return *connectedForTests;
    // An unreadable table reads as empty and so counts as having no route.
    return HasDefaultRoute(ReadProcFile("/proc/net/route"), ReadProcFile("/proc/net/ipv6_route"));
}
