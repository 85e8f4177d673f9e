#pragma once
#include <QImage>
#include <QString>

// The album art stored in a song's ID3v2 tag.
namespace music {

enum class CoverResult {
    Loaded,     // a JPEG or PNG picture was decoded
    None,       // no picture, or one that does not decode: the music picture shows
    Unreadable, // the file cannot be opened or read at all
};

// Reads the tag at the start of the file and decodes its first picture.
CoverResult ReadCover(const QString& path, QImage& cover);

// Decodes picture bytes as JPEG, then PNG; a null image for anything else.
QImage DecodeCover(const QByteArray& bytes);

} // namespace music
