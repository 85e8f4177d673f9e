/*
 * Pulls the StreamTitle value out of one ICY metadata block. It cuts the block at the first NUL,
 * decodes as UTF-8 or else code page 949, and turns control characters into spaces.
 */
#include "audio/engine/ffmpeg/IcyMetadata.h"

#include "text/CodePage.h"

#include <QStringDecoder>

namespace audio::ffmpeg {

QString IcyStreamTitle(const QByteArray& block)
{
    static const QByteArray key = "StreamTitle='";
    QByteArray data = block;
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    const qsizetype start = data.indexOf(key);
    if (start < 0)
        return {};
    const qsizetype from = start + key.size();
    qsizetype end = data.indexOf("';", from);
    if (end < 0) {
        // Without "';", the last quote ends the title. If that quote is the opening one, the title
        // runs to the end of the data.
        end = data.lastIndexOf('\'');
        if (end < from)
            end = data.size();
    }
    const QByteArray raw = data.mid(from, end - from);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(raw);
    const QString decoded = utf8.hasError() ? text::FromCodePage949(raw) : text;
    // Control characters would break the one-line label; a server sends none on purpose.
    QString clean;
    clean.reserve(decoded.size());
    for (const QChar c : decoded)
        clean += c.unicode() < 0x20 ? QChar(' ') : c;
    return clean.trimmed();
}

} // namespace audio::ffmpeg
