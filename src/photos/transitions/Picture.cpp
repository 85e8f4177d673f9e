/*
 * Keeps one decoded image and calls OnChange after every change to it. LoadFromFile reads the
 * bytes through the size-capped user-file reader, decodes them in memory with the file's
 * orientation applied, and only then assigns the result.
 */
#include "photos/transitions/Picture.h"

#include "base/UserFile.h"

#include <QBuffer>
#include <QImageReader>

namespace photos {

void TPicture::Assign(const QImage& graphic)
{
    graphic_ = graphic;
    Changed();
}

void TPicture::Clear()
{
    // Clearing a picture that is already null fires no change.
    if (graphic_.isNull())
        return;
    graphic_ = QImage();
    Changed();
}

bool TPicture::LoadFromFile(const QString& path, QString* error)
{
    const base::UserFileBytes read = base::ReadUserFile(path, base::MaxPictureFileBytes);
    if (!read.Ok()) {
        if (error)
            *error = read.Reason();
        return false;
    }
    QBuffer buffer;
    buffer.setData(read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    Assign(image);
    return true;
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace photos
