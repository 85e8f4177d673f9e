#pragma once
#include <QString>

// Text as a feed carries it, made into the plain text a headline shows.
namespace feeds {

// The character an HTML entity name stands for ("nbsp", "eacute",
// "hellip"); nothing for a name the table does not hold.
QString HtmlEntity(QStringView name);

// Entity and numeric references ("&amp;", "&#039;", "&#xD55C;", "&eacute;")
// replaced by their characters; an unknown or broken reference stays as
// written.
QString DecodeReferences(const QString& text);

// HTML made into text: tags and comments removed, references decoded.
QString HtmlToText(const QString& html);

// Every run of blanks (spaces, tabs, line ends, no-break spaces) made one
// space, none at either end.
QString CollapseBlanks(const QString& text);

// The document with what trips an XML parser but not a feed reader made
// well-formed: an HTML entity name becomes its character, a bare "&" is
// escaped. CDATA sections, comments and the document type are left alone.
QString RepairReferences(const QString& document);

} // namespace feeds
