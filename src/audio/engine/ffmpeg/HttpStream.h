#pragma once
#include "base/Stream.h"

#include <QString>

#include <memory>

struct AVIOContext;

namespace audio::ffmpeg {

// A file on a media server read over HTTP as the inputs read a local file:
// reads, seeks (ranged requests, when the server takes them) and its size,
// through FFmpeg's own http protocol. Every network wait is bounded.
class HttpStream final : public base::Stream {
public:
    static constexpr int WaitLimitMs = 15000;

    // nullptr when FFmpeg is missing or the file cannot be had; error then says why.
    static std::unique_ptr<HttpStream> Open(const QString& url, QString* error = nullptr);
    ~HttpStream() override;
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, base::SeekOrigin origin) override;
    std::int64_t Size() override;

private:
    explicit HttpStream(AVIOContext* io) : io_(io) {}
    AVIOContext* io_;
};

} // namespace audio::ffmpeg
