#pragma once
#include "photos/loading/PhotoDecoder.h"

#include <QString>

#include <atomic>

namespace photos {

// A photo from a file, or from a media server when path is an http or
// https address: fetched through the program's HTTP client with the same
// size limit as a file, then decoded as one.
DecodedPhoto DecodePhotoAt(const QString& path, const PhotoRequest& request, const std::atomic<bool>* cancel = nullptr,
                           bool useSecondCore = false);

} // namespace photos
