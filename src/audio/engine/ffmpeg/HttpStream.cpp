/*
 * Wraps an FFmpeg AVIO context opened on an http or https address as a read-only base::Stream.
 * Open rejects other schemes and a missing FFmpeg, bounds network waits and limits the allowed
 * protocols, and reports failures as text. Reads, seeks and the size all go through avio, and -1
 * means failure.
 */
#include "audio/engine/ffmpeg/HttpStream.h"

#include "audio/engine/ffmpeg/FfmpegLibrary.h"

#include <QByteArray>

#include <limits>

namespace audio::ffmpeg {

std::unique_ptr<HttpStream> HttpStream::Open(const QString& url, QString* error)
{
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        if (error)
            *error = QStringLiteral("not an http address");
        return nullptr;
    }
    if (!fflib::Load()) {
        if (error)
            *error = QStringLiteral("FFmpeg is not installed");
        return nullptr;
    }
    AVDictionary* opts = nullptr;
    // rw_timeout is given in microseconds, so a WaitLimitMs of 15000 becomes 15000000.
    fflib::av_dict_set(&opts, "rw_timeout", QByteArray::number(std::int64_t(WaitLimitMs) * 1000).constData(), 0);
    // A redirect may lead to another server, never to a file of this machine.
    fflib::av_dict_set(&opts, "protocol_whitelist", "http,https,tcp,tls", 0);
    AVIOContext* io = nullptr;
    const int rc = fflib::avio_open2(&io, url.toUtf8().constData(), AVIO_FLAG_READ, nullptr, &opts);
    // avio_open2 may hand back the options it did not use in opts, so the dictionary is freed on
    // every path.
    fflib::av_dict_free(&opts);
    if (rc < 0 || !io) {
        if (error) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            fflib::av_strerror(rc, text, sizeof text);
            *error = QString::fromUtf8(text);
        }
        return nullptr;
    }
    return std::unique_ptr<HttpStream>(new HttpStream(io));
}

HttpStream::~HttpStream() { fflib::avio_closep(&io_); }

std::int64_t HttpStream::Read(void* buffer, std::int64_t count)
{
    std::int64_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // avio_read takes an int and may return less than asked before the end.
    while (done < count) {
        const int chunk = int(std::min<std::int64_t>(count - done, std::numeric_limits<int>::max()));
        const int got = fflib::avio_read(io_, out + done, chunk);
        // Zero or a negative result (end or error) stops the loop, and the caller gets the bytes
        // read so far, which may be 0.
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Nothing is ever written, and 0 is returned.
std::int64_t HttpStream::Write(const void*, std::int64_t) { return 0; }

std::int64_t HttpStream::Seek(std::int64_t offset, base::SeekOrigin origin)
{
    // avio_seek knows no SEEK_END: from the end is from the start here.
    int whence = origin == base::SeekOrigin::Current ? SEEK_CUR : SEEK_SET;
    // For example, offset -100 from End on a 5000-byte file seeks to 4900 from the start, while an
    // unknown size fails the seek.
    if (origin == base::SeekOrigin::End) {
        const std::int64_t size = Size();
        if (size < 0)
            return -1;
        offset += size;
    }
    const std::int64_t pos = fflib::avio_seek(io_, offset, whence);
    return pos < 0 ? -1 : pos;
}

std::int64_t HttpStream::Size()
{
    const std::int64_t size = fflib::avio_size(io_);
    return size < 0 ? -1 : size;
}

} // namespace audio::ffmpeg
