/*
 * Stores tag values as QVariant under case-insensitive keys fixed when each container is built,
 * and reads them back as Unicode text, code page 949 bytes or integers, converting on demand.
 * SetValue and Clear keep EmptyFlag and ChangedFlag, and AssignTo copies through SetValue, so only
 * keys the target declares receive values.
 */
#include "audio/engine/AuTags.h"

#include "text/CodePage.h"

namespace audio {

namespace {

// Strings travel as QString (UTF-16) or QByteArray (8-bit, code page 949).
bool IsStringValue(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

bool IsIntegerValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

void TAuTags::AddKey(const QString& key, const QVariant& initial)
{
    Values.emplace(key, initial); // a duplicate key is ignored
}

void TAuTags::SetValue(const QString& key, const QVariant& value)
{
    auto it = Values.find(key);
    // An unknown key is dropped silently, and an equal value leaves both flags untouched, so
    // ChangedFlag marks only real changes.
    if (it == Values.end() || it->second == value)
        return;
    it->second = value;
    EmptyFlag = false;
    ChangedFlag = true;
}

QString TAuTags::AsString(const QString& key) const
{
    auto it = Values.find(key);
    if (it == Values.end())
        return {};
    const QVariant& v = it->second;
    // Integers are checked first, so an Int 7 reads as "7"; bytes are decoded from code page 949;
    // any other type, null included, gives empty text.
    if (IsIntegerValue(v))
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::QByteArray)
        return text::FromCodePage949(v.toByteArray());
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return {};
}

QByteArray TAuTags::AsAnsiString(const QString& key) const
{
    auto it = Values.find(key);
    // Stored bytes go back unchanged, without a round trip through Unicode; anything else is
    // encoded from AsString.
    if (it != Values.end() && it->second.typeId() == QMetaType::QByteArray)
        return it->second.toByteArray();
    return text::ToCodePage949(AsString(key));
}

int TAuTags::AsInteger(const QString& key) const
{
    auto it = Values.find(key);
    if (it == Values.end())
        return 0;
    if (IsIntegerValue(it->second))
        return it->second.toInt();
    if (IsStringValue(it->second)) {
        bool ok = false;
        // Spaces are trimmed, so " 12 " gives 12, while text such as "3/12" fails to parse and
        // gives 0.
        const int v = AsString(key).trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    return 0;
}

QStringList TAuTags::Keys() const
{
    QStringList keys;
    for (const auto& [key, value] : Values)
        keys << key;
    return keys;
}

void TAuTags::Clear()
{
    for (auto& [key, value] : Values)
        value = QVariant();
    EmptyFlag = true;
    ChangedFlag = true;
}

void TAuTags::AssignTo(TAuTags& target) const
{
    // The target starts cleared, so a null source value compares equal and is skipped, leaving
    // EmptyFlag set when the source holds nothing.
    target.Clear();
    for (const auto& [key, value] : Values)
        target.SetValue(key, value);
}

TId3v2Tags::TId3v2Tags()
{
    for (const char* id : {"TALB", "TAL", "TPE1", "TP1", "TCON", "TCO", "TIT2", "TT2", "TRCK", "TRK", "TYER", "TYE",
                           "COMM", "COM", "TCOM", "TCM", "TENC", "TEN", "TCOP", "TCR", "TLAN", "TLA", "WXXX", "WXX"})
        AddKey(QString::fromLatin1(id));
}

TCommonTags::TCommonTags()
{
    for (const char* key : {"Title", "Album", "Artist", "Genre", "Year", "Track"})
        AddKey(QString::fromLatin1(key), QString());
}

TId3v1Tags::TId3v1Tags()
{
    for (const char* key : {"Title", "Artist", "Album", "Year", "Comment", "Track", "Genre"})
        AddKey(QString::fromLatin1(key));
}

TAPEv2Tags::TAPEv2Tags()
{
    for (const char* key : {"Title", "Artist", "Album", "Year", "Comment", "Track", "Genre"})
        AddKey(QString::fromLatin1(key));
}

} // namespace audio
