#include "audio/music/Cover.h"

#include "base/Stream.h"
#include "tags/ID3v2Tag.h"

#include <QBuffer>
#include <QImageReader>

namespace music {
namespace {

QImage DecodeAs(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The format is fixed, so bytes of another kind are refused at once
    // instead of being tried by every plug-in.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

} // namespace

QImage DecodeCover(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image = DecodeAs(bytes, "jpeg");
    if (image.isNull())
        image = DecodeAs(bytes, "png");
    return image;
}

CoverResult ReadCover(const QString& path, QImage& cover)
{
    cover = QImage();
    tags::TID3v2Tag tag;
    try {
        base::FileStream file(path, base::FileStream::Mode::Read);
        // A tag that ends early or is damaged keeps the frames read so far;
        // a picture among them still shows.
        tag.ReadFromStream(file);
    } catch (const base::StreamError&) {
        return CoverResult::Unreadable;
    }
    base::MemoryStream picture;
    QByteArray mime;
    if (!tag.GetPicture(picture, QStringLiteral("*"), mime))
        return CoverResult::None;
    cover = DecodeCover(picture.Data());
    return cover.isNull() ? CoverResult::None : CoverResult::Loaded;
}

} // namespace music
