#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// Conversion between the in-memory UTF-16 text and the 8-bit code page the
// product stores and exchanges (code page 949, Korean), plus UTF-8.
namespace text {

// Characters code page 949 cannot express become '?'.
QByteArray ToCodePage949(const QString& text);
// Invalid byte sequences become U+FFFD; valid, when given, tells whether
// there were none.
QString FromCodePage949(const char* data, qsizetype size, bool* valid = nullptr);
inline QString FromCodePage949(const QByteArray& bytes) { return FromCodePage949(bytes.constData(), bytes.size()); }
// Invalid sequences become U+FFFD.
QString FromUtf8(const char* data, qsizetype size);
// Text in a Windows code page by its number (0: the system code page, 949).
// Empty when this system has no converter for that code page.
QString FromCodePage(int codePageNumber, const char* data, qsizetype size);
// Text in a charset named as the web names it ("ISO-8859-1", "windows-1252",
// "euc-kr", "GB2312"); nothing when this system has no converter for the
// name. Invalid sequences become U+FFFD.
std::optional<QString> FromCharset(const QByteArray& charsetName, const QByteArray& bytes);

} // namespace text
