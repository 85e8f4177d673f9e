#include "photos/transitions/Picture.h"

#include <QImageReader>

namespace photos {

void TPicture::Assign(const QImage& graphic)
{
    graphic_ = graphic;
    Changed();
}

void TPicture::Clear()
{
    if (graphic_.isNull())
        return;
    graphic_ = QImage();
    Changed();
}

bool TPicture::LoadFromFile(const QString& path, QString* error)
{
    QImageReader reader(path);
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
