#pragma once
#include <QByteArray>
#include <QString>
#include <QTime>

// Small text operations the screens share. Values are cut out of feed and
// list text with first-occurrence, case-sensitive substring searches, never
// with an XML parser. Positions are 1-based; 0 means not found.
namespace text {

// The separator of this platform's paths.
constexpr QChar PathSeparator = QLatin1Char('/');

// Text between the first <name> and the first </name>; empty when either is
// missing or the closing tag comes first. Not trimmed, entities not decoded.
QString TagValue(const QString& source, const QString& name);

// Text between the first start marker and the first end marker after it.
QString TextBetween(const QString& source, const QString& start, const QString& end);

// Text between the first start marker and the first end marker of the
// source, when both occur and the start comes first; empty otherwise.
QString InnerText(const QString& start, const QString& end, const QString& source);

// Without the characters of code 32 or less (spaces, tabs, line ends and
// other control characters) at both ends.
QString Trim(const QString& source);

// "<name>" + value + "</name>".
QString WrapTag(const QString& value, const QString& name);

// Start of the last occurrence of needle; 0 when there is none or when the
// text is shorter than two characters.
int LastPos(const QString& source, const QString& needle);

// 12-hour clock text without leading zeros: "0 : 7 AM", "12 : 30 PM", "1 : 5 PM".
QString ClockText(QTime time);
// 24-hour clock text of the main screen: "9 : 5", "21 : 30".
QString MainClockText(QTime time);

// Parent folder with its trailing separator: "C:\Music\Rock" and
// "C:\Music\Rock\" give "C:\Music\", "C:" gives "C:\", "/a/b" gives "/a/".
QString ParentFolder(const QString& path, QChar separator = PathSeparator);

// Replaces the extension of the last path element, or appends one; ext
// carries its dot.
QString ChangeFileExtension(const QString& name, const QString& ext, QChar separator = PathSeparator);

// Extension without its dot, lower case; empty without one.
QString ExtensionOf(const QString& name, QChar separator = PathSeparator);

// Text of a downloaded body by the charset it is declared in: the charset
// parameter of the answer's Content-Type, else the encoding of an XML
// declaration (any letter case, either quote), else UTF-8 when the media
// type names it, else a byte-order mark, else UTF-8 when the bytes are valid
// UTF-8, else code page 949 (windows-1252 when code page 949 cannot read
// the bytes and windows-1252 can). Any charset iconv knows is read; a name it does
// not know is passed over. Invalid sequences become U+FFFD; a UTF-8
// byte-order mark is kept.
// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const QByteArray& bytes);

QString DecodeBody(const QByteArray& body, const QString& mediaType, const QString& charset = QString());

} // namespace text
