#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

// The tag containers of the tagged inputs: a fixed set of keys per container,
// created once; values are set only for keys that exist.
namespace audio {

class TAuTags {
public:
    virtual ~TAuTags() = default;

    // Stores the value when the key exists and the value differs.
    void SetValue(const QString& key, const QVariant& value);
    // Integers as decimal text, strings as they are, anything else empty.
    QString AsString(const QString& key) const;
    QByteArray AsAnsiString(const QString& key) const; // code page 949
    // Integers, or strings that read as integers; otherwise 0.
    int AsInteger(const QString& key) const;
    bool HasKey(const QString& key) const { return Values.find(key) != Values.end(); }
    QStringList Keys() const;

    void Clear();
    // Clears the target and copies every value whose key the target also has.
    void AssignTo(TAuTags& target) const;
    void Assign(const TAuTags& source) { source.AssignTo(*this); }

    bool EmptyFlag = true;
    bool ChangedFlag = false;

protected:
    void AddKey(const QString& key, const QVariant& initial = {});

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString& a, const QString& b) const
        {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    std::map<QString, QVariant, CaseInsensitiveLess> Values;
};

// Frame ids in their ID3v2.2 and ID3v2.3 spellings; accessors use the
// ID3v2.3 ones while UseV3Ids is set.
class TId3v2Tags : public TAuTags {
public:
    TId3v2Tags();
    bool UseV3Ids = true;

    QString Album() const { return AsString(Id("TALB", "TAL")); }
    QString Artist() const { return AsString(Id("TPE1", "TP1")); }
    QString Genre() const { return AsString(Id("TCON", "TCO")); }
    QString Title() const { return AsString(Id("TIT2", "TT2")); }
    QByteArray Track() const { return AsAnsiString(Id("TRCK", "TRK")); }
    QByteArray Year() const { return AsAnsiString(Id("TYER", "TYE")); }
    QString Comment() const { return AsString(Id("COMM", "COM")); }
    QString Composer() const { return AsString(Id("TCOM", "TCM")); }
    QString Encoder() const { return AsString(Id("TENC", "TEN")); }
    QString Copyright() const { return AsString(Id("TCOP", "TCR")); }
    QString Language() const { return AsString(Id("TLAN", "TLA")); }
    QString Link() const { return AsString(Id("WXXX", "WXX")); }

    void SetAlbum(const QString& v) { SetValue(Id("TALB", "TAL"), v); }
    void SetArtist(const QString& v) { SetValue(Id("TPE1", "TP1"), v); }
    void SetGenre(const QString& v) { SetValue(Id("TCON", "TCO"), v); }
    void SetTitle(const QString& v) { SetValue(Id("TIT2", "TT2"), v); }
    void SetTrack(const QByteArray& v) { SetValue(Id("TRCK", "TRK"), v); }
    void SetYear(const QByteArray& v) { SetValue(Id("TYER", "TYE"), v); }
    void SetComment(const QString& v) { SetValue(Id("COMM", "COM"), v); }
    void SetComposer(const QString& v) { SetValue(Id("TCOM", "TCM"), v); }
    void SetEncoder(const QString& v) { SetValue(Id("TENC", "TEN"), v); }
    void SetCopyright(const QString& v) { SetValue(Id("TCOP", "TCR"), v); }
    void SetLanguage(const QString& v) { SetValue(Id("TLAN", "TLA"), v); }
    void SetLink(const QString& v) { SetValue(Id("WXXX", "WXX"), v); }

private:
    QString Id(const char* v3, const char* v2) const { return QString::fromLatin1(UseV3Ids ? v3 : v2); }
};

class TCommonTags : public TAuTags {
public:
    TCommonTags();
    QString Title() const { return AsString("Title"); }
    QString Album() const { return AsString("Album"); }
    QString Artist() const { return AsString("Artist"); }
    QString Genre() const { return AsString("Genre"); }
    QString Year() const { return AsString("Year"); }
    QString Track() const { return AsString("Track"); }
};

// Created and freed with every tagged input; nothing here fills them.
class TId3v1Tags : public TAuTags {
public:
    TId3v1Tags();
};

class TAPEv2Tags : public TAuTags {
public:
    TAPEv2Tags();
};

} // namespace audio
