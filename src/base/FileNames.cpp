/*
 * Converts file-name bytes to a QString and back without loss. Valid UTF-8 sequences decode to
 * their code points as UTF-16, and any other byte b becomes the lone unit 0xDC00+b. NativeName
 * reverses both steps. RawByteAt and HoldsRawBytes find these units, and PathExists looks a name
 * up by its bytes.
 */
#include "base/FileNames.h"

#include <cstdint>
#include <sys/stat.h>

namespace base {
namespace {

// An invalid byte b is stored as the unit RawByteBase + b, so byte 0xB0 becomes U+DCB0.
constexpr char16_t RawByteBase = 0xDC00;

// The length of the valid UTF-8 sequence at p (1 to 4) and its code point,
// or 0 when the bytes there are not one (overlong forms, surrogates and
// code points past U+10FFFF included).
int Utf8Sequence(const unsigned char* p, std::size_t left, char32_t& code)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        code = c;
        return 1;
    }
    int extra;
    char32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        min = 0x10000;
    } else {
        return 0;
    }
    // The lead byte needs `extra` continuation bytes after it, so a sequence cut off by the end of
    // the name is invalid.
    if (left <= std::size_t(extra))
        return 0;
    // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for four.
    char32_t value = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[k] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, which is below the minimum of 0x800),
    // surrogates, and values past U+10FFFF.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    code = value;
    return extra + 1;
}

void AppendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

QString NameFromNative(std::string_view bytes)
{
    QString name;
    name.reserve(qsizetype(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t code = 0;
        const int length = Utf8Sequence(p + i, bytes.size() - i, code);
        if (length == 0) {
            name.append(QChar(char16_t(RawByteBase + p[i])));
            ++i;
            continue;
        }
        // A code point past the BMP is stored as a surrogate pair, so U+1F600 becomes D83D DE00.
        if (code >= 0x10000) {
            name.append(QChar(char16_t(0xD800 + ((code - 0x10000) >> 10))));
            name.append(QChar(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF))));
        } else {
            name.append(QChar(char16_t(code)));
        }
        i += std::size_t(length);
    }
    return name;
}

QByteArray NativeName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = name[i].unicode();
        // A well-formed pair came from a four-byte sequence and is written back as one.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && name[i + 1].unicode() >= 0xDC00
            && name[i + 1].unicode() <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (name[i + 1].unicode() - 0xDC00));
            ++i;
        } else if (unit >= RawByteBase + 0x80 && unit <= RawByteBase + 0xFF) {
            out.append(char(unit - RawByteBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A lone surrogate no name decoded here holds.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool PathExists(const QString& path)
{
    struct stat st {};
    // An empty path is refused without a system call.
    return !path.isEmpty() && ::stat(NativeName(path).constData(), &st) == 0;
}

int RawByteAt(const QString& name, qsizetype i)
{
    const char16_t unit = name[i].unicode();
    if (unit < RawByteBase + 0x80 || unit > RawByteBase + 0xFF)
        return -1;
    // Looks one unit back, since only a preceding high surrogate tells a pair's low half apart
    // from a raw byte.
    if (i > 0 && name[i - 1].isHighSurrogate())
        return -1;
    return unit - RawByteBase;
}

bool HoldsRawBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (RawByteAt(name, i) >= 0)
            return true;
    }
    return false;
}

} // namespace base
