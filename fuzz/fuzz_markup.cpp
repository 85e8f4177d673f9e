// The markup, path and decoding helpers on arbitrary text. The input is
// split at the first two 0x01 bytes into source, marker and second marker.
#include "text/TextHelpers.h"

#include <cstdint>
#include <cstdlib>

using namespace text;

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
    // "x\x01y" splits into two parts. parts.value gives an empty array for a missing part, so b is
    // empty then.
    const QList<QByteArray> parts = bytes.split('\x01');
    const QString source = DecodeBody(parts.value(0), QStringLiteral("text/xml"));
    const QString a = QString::fromUtf8(parts.value(1));
    const QString b = QString::fromUtf8(parts.value(2));

    const QString tag = TagValue(source, a);
    Check(tag.isEmpty() || source.contains(tag));
    const QString between = TextBetween(source, a, b);
    // The result of TextBetween must occur in the source exactly framed by both markers.
    Check(between.isEmpty() || source.contains(a + between + b));
    const QString inner = InnerText(a, b, source);
    Check(inner.isEmpty() || source.contains(inner));

    // LastPos is checked as 1-based. For source "abab" and a "ab" it gives 3: a starts at index 2,
    // and no later match begins at index 3 or beyond. A value of 0 is allowed as well.
    const int last = LastPos(source, a);
    Check(last >= 0 && last <= source.size());
    if (last > 0)
        Check(source.mid(last - 1).startsWith(a) && source.indexOf(a, last) < 0);

    for (const QChar sep : { QLatin1Char('/'), QLatin1Char('\\') }) {
        const QString parent = ParentFolder(source, sep);
        Check(parent.isEmpty() || parent.endsWith(sep));
        // The parent may be at most one character longer than the source, leaving room for an
        // added separator.
        Check(parent.size() <= source.size() + 1);
        const QString ext = ExtensionOf(source, sep);
        Check(ext == ext.toLower());
        const QString changed = ChangeFileExtension(source, a, sep);
        Check(changed.endsWith(a));
    }
    (void)DecodeBody(bytes, a);
    return 0;
}
