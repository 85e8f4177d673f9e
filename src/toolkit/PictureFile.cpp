#include "toolkit/PictureFile.h"

#include "base/UserFile.h"

#include <QBuffer>
#include <QImageReader>

namespace toolkit {

QImage ReadPictureFile(const QString& path, QSize fitInto, QString* error)
{
    const base::UserFileBytes read = base::ReadUserFile(path, base::MaxPictureFileBytes);
    if (!read.Ok()) {
        if (error)
            *error = read.Reason();
        return {};
    }
    QBuffer buffer;
    buffer.setData(read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (fitInto.isValid() && full.isValid() && (full.width() > fitInto.width() || full.height() > fitInto.height()))
        reader.setScaledSize(full.scaled(fitInto, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = reader.errorString();
    return picture;
}

} // namespace toolkit
