// What a station sends beside its audio: a playlist (.pls, .m3u, XSPF or
// ASX) that leads to the stream, and the in-band title block. Neither may crash, and what they give
// is one line of text or an address the stream input is allowed to open.
#include "audio/engine/ffmpeg/IcyMetadata.h"
#include "audio/radio/RadioLinks.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString title = audio::ffmpeg::IcyStreamTitle(bytes);
    Check(!title.contains(QLatin1Char('\n')) && !title.contains(QLatin1Char('\r')));

    const QString base = QStringLiteral("http://127.0.0.1:8000/list/station.pls");
    const QString first = audio::radio::FirstPlaylistEntry(bytes, base);
    Check(!first.contains(QLatin1Char('\n')));
    (void)audio::radio::IsRadioStreamUrl(first);
    return 0;
}
