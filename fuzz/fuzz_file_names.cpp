// File names on arbitrary bytes: kept whole in text and given back byte for
// byte, and shown with nothing that reorders, hides or breaks the line.
#include "base/FileNames.h"
#include "text/ShownText.h"

#include <QStringDecoder>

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
    const QString name = base::NameFromNative(bytes);
    Check(base::NativeName(name) == bytes);

    // Qt's own decoder is the oracle for what is valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    Check(base::HoldsRawBytes(name) == utf8.hasError());
    if (!utf8.hasError())
        Check(name == decoded);

    const QString shown = text::ShownText(name);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c.isHighSurrogate()) {
            Check(i + 1 < shown.size() && shown[i + 1].isLowSurrogate());
            ++i;
            continue;
        }
        Check(!c.isSurrogate());
        Check(c.category() != QChar::Other_Control);
        Check(c.category() != QChar::Other_Format || c.unicode() == 0x200C || c.unicode() == 0x200D);
    }
    Check(text::ShownText(shown) == shown);
    return 0;
}
