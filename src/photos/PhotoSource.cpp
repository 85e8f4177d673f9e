#include "photos/PhotoSource.h"

#include "base/ServerAddress.h"
#include "net/HttpClient.h"

namespace photos {

namespace {

// Below the look-ahead's longest wait, so a slow server gives an error of
// its own rather than the look-ahead giving up.
constexpr int kFetchWaitMs = 8000;

} // namespace

DecodedPhoto DecodePhotoAt(const QString& path, const PhotoRequest& request, const std::atomic<bool>* cancel,
                           bool useSecondCore)
{
    if (!base::IsServerAddress(path))
        return DecodePhotoFile(path, request, cancel, useSecondCore);
    net::HttpClient client;
    client.SetMaxBodySize(kMaxPhotoFileBytes);
    client.SetConnectTimeout(kFetchWaitMs);
    client.SetTotalTimeout(kFetchWaitMs);
    const net::HttpResponse answer = client.Get(path);
    if (!answer.Ok) {
        DecodedPhoto failed;
        failed.error = answer.TooLarge ? QStringLiteral("larger than a photo may be") : answer.Error;
        return failed;
    }
    return DecodePhoto(reinterpret_cast<const std::uint8_t*>(answer.Body.constData()), std::size_t(answer.Body.size()),
                       request, cancel, useSecondCore);
}

} // namespace photos
