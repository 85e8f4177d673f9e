// The home-network file on damaged text: any bytes. Whatever was read must
// be written and read back the same; a rewrite keeps every line it does not
// own, and carries a different set of settings through the same text.
#include "config/HomeNetwork.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

bool Sound(const std::optional<config::ServerFolder>& folder)
{
    return !folder || (!folder->udn.isEmpty() && !folder->containerIds.isEmpty() && !folder->containerIds.contains(QString()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const config::HomeNetwork read = config::ParseHomeNetwork(text);
    Check(Sound(read.music) && Sound(read.photos) && Sound(read.video));

    const QByteArray same = config::HomeNetworkText(text, read);
    Check(config::ParseHomeNetwork(same) == read);

    // The input's own text (its values, mangled or not) as a new setting.
    config::HomeNetwork other = read;
    other.discoverServers = !read.discoverServers;
    other.video = config::ServerFolder { QString::fromUtf8(text.left(40)).prepend(QLatin1Char('u')),
                                         { QString::fromUtf8(text.mid(40, 20)).append(QLatin1Char('0')),
                                           QString::fromLatin1(text.mid(60)).append(QLatin1Char('1')) },
                                         QString::fromUtf8(text) };
    const QByteArray rewritten = config::HomeNetworkText(same, other);
    Check(config::ParseHomeNetwork(rewritten) == other);
    // Lines are only ever added or replaced: those it keeps come out whole.
    for (const QByteArray& line : same.split('\n'))
        if (!line.contains('=') || line.trimmed().startsWith('#'))
            Check(line.isEmpty() || rewritten.contains(line + '\n'));
    return 0;
}
