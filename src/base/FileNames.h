#pragma once
#include <QByteArray>
#include <QString>

#include <string_view>

// File names are bytes. Names made on other systems (code page 949 on a USB
// stick or in an archive) are not UTF-8, and a name decoded with
// replacement characters no longer opens. These keep every name whole in
// text: a byte that does not belong to valid UTF-8 becomes one of the code
// points U+DC80..U+DCFF (which valid UTF-8 never gives) and turns back into
// the same byte. A valid UTF-8 name reads exactly as QFile::decodeName gives
// it, so only the odd names differ.
namespace base {

QString NameFromNative(std::string_view bytes);
inline QString NameFromNative(const QByteArray& bytes)
{
    return NameFromNative(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The bytes to hand to open(), a decoder or a player.
QByteArray NativeName(const QString& name);

// Whether something is there under the name (a link counts as what it
// points at), looked up by the name's bytes.
bool PathExists(const QString& path);

// Whether a name holds bytes that were not valid UTF-8.
bool HoldsRawBytes(const QString& name);

// The byte the character at i holds, or -1 when it is text (the low half
// of a surrogate pair is text).
int RawByteAt(const QString& name, qsizetype i);

} // namespace base
