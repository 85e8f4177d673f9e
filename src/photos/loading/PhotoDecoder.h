#pragma once
#include "base/UserFile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace photos {

// How the viewer shows a photo: in a box of the viewer's client size,
// either stretched over the whole box or at its own size (shrunk to fit
// when larger).
struct PhotoRequest {
    QSize box;
    bool originalSize = false;

    bool operator==(const PhotoRequest&) const = default;
};

// The size at which an upright picture of `image` size is shown.
QSize PhotoTargetSize(QSize image, const PhotoRequest& request);

struct DecodedPhoto {
    QImage image;     // upright, at PhotoTargetSize; null when nothing could be shown
    QString error;    // why nothing shows, or what was wrong with a picture shown partly
    bool partial = false;
    bool cancelled = false;
};

// Pictures claiming more pixels than this are refused before any memory is
// taken for them. The JPEG and PNG decoders never hold a picture at full
// size; pictures that must be held whole (BMP, GIF, interlaced PNG) have the
// smaller limit.
constexpr std::int64_t kMaxPhotoPixels = std::int64_t(1) << 28;
constexpr std::int64_t kMaxWholePhotoPixels = std::int64_t(1) << 25;
constexpr std::int64_t kMaxPhotoFileBytes = base::MaxPictureFileBytes;

// Decodes JPEG, PNG, BMP, GIF (its first frame), WebP, TIFF, HEIF or AVIF, told apart by their
// first bytes, straight to the size the viewer shows. `cancel` is polled
// between rows. useSecondCore: someone waits for this photo, so a JPEG may
// take a second thread.
DecodedPhoto DecodePhoto(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                         const std::atomic<bool>* cancel = nullptr, bool useSecondCore = false);
DecodedPhoto DecodePhotoFile(const QString& path, const PhotoRequest& request,
                             const std::atomic<bool>* cancel = nullptr, bool useSecondCore = false);

} // namespace photos
