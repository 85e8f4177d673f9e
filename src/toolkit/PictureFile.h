#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace toolkit {

// A picture file from the user's folders (a background, a preview), read
// as every such file is (base/UserFile.h: plain files only, at most the
// picture limit) and decoded with its EXIF orientation applied. A picture
// larger than fitInto, when given, is decoded at most that large, keeping
// its proportions. HEIC, HEIF and AVIF are read too, though Qt has no reader
// for them. Null when it cannot be read or decoded; error says why.
QImage ReadPictureFile(const QString& path, QSize fitInto = {}, QString* error = nullptr);

} // namespace toolkit
