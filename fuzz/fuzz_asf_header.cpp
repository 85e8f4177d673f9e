// The ASF header walk that detects protected content, the legacy code page
// repair of tag text and the reading of metadata values (UTF-8 or raw ID3v1
// bytes), on arbitrary bytes.
#include "audio/engine/ffmpeg/WmFileReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    volatile bool found = audio::ffmpeg::IsProtectedAsf(bytes);
    (void)found;
    const QString repaired = audio::ffmpeg::RepairLegacyText(QString::fromLatin1(bytes));
    volatile qsizetype length = repaired.size();
    (void)length;
    // A metadata value ends at its first NUL, as FFmpeg's do.
    volatile qsizetype valueLength = audio::ffmpeg::MetadataText(bytes.constData()).size();
    (void)valueLength;
    return 0;
}
