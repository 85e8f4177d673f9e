/*
 * Implements the shared stream helpers and two streams: FileStream over a POSIX descriptor opened
 * through OpenUserFile, and MemoryStream over a growable QByteArray with its own position. Size
 * and ReadExact use only Read and Seek, so every subclass gets them.
 */
#include "base/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

std::int64_t Stream::Size()
{
    // Measures the size by seeking to the end and then back; if the stream refuses the seek, this
    // returns -1.
    const std::int64_t here = Position();
    const std::int64_t end = Seek(0, SeekOrigin::End);
    Seek(here, SeekOrigin::Begin);
    return end;
}

bool Stream::ReadExact(void* buffer, std::int64_t count)
{
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        const std::int64_t got = Read(out, count);
        // A short read loops for the rest; a read of 0 (the end) or less means the count cannot be
        // met.
        if (got <= 0)
            return false;
        out += got;
        count -= got;
    }
    return true;
}

namespace {

int FlagsFor(FileStream::Mode mode)
{
    switch (mode) {
    case FileStream::Mode::Read: return O_RDONLY;
    case FileStream::Mode::ReadWrite: return O_RDWR;
    case FileStream::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

} // namespace

int FileStream::OpenFile(const QString& path, int flags, FileRefusal& why)
{
    return OpenUserFile(path, why, flags).Release();
}

FileStream::FileStream(const QString& path, Mode mode)
{
    FileRefusal why = FileRefusal::None;
    fd_ = OpenFile(path, FlagsFor(mode), why);
    if (fd_ < 0)
        throw StreamError("cannot open " + path.toStdString() + ": " + RefusalText(why, errno).toStdString());
}

FileStream::~FileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    for (;;) {
        // Retries a read that a signal interrupted; any other error reads as the end of data, 0.
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0;
    }
}

std::int64_t FileStream::Write(const void* buffer, std::int64_t count)
{
    const char* in = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
        // Writes until every byte is in, retrying on EINTR; an error or a zero-length write stops
        // with the count so far, which may be short.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

// Asks the file system instead of seeking, so the position is left alone.
std::int64_t FileStream::Size()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

std::int64_t MemoryStream::Read(void* buffer, std::int64_t count)
{
    // Reads what is left after the position; nothing is read when the position is past the end or
    // count is negative.
    const std::int64_t n = std::clamp<std::int64_t>(data_.size() - pos_, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, data_.constData() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

std::int64_t MemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the buffer to pos_ + count.
    if (pos_ + count > data_.size())
        data_.resize(static_cast<qsizetype>(pos_ + count));
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    const std::int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos_ : data_.size();
    const std::int64_t target = base + offset;
    // Any non-negative target is accepted, even one past the end: reads there return 0 and a write
    // extends the data.
    if (target < 0)
        return -1;
    pos_ = target;
    return pos_;
}

} // namespace base
