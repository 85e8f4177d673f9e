#include "audio/engine/AuFileStream.h"

#include "audio/engine/AuException.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio {

TAuFileStream::TAuFileStream(const QString& FileName, std::uint16_t Mode)
{
    int flags = O_CLOEXEC;
    if (Mode == fmCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (Mode & 3) {
        case 1: flags |= O_WRONLY; break;
        case 2: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
    }
    const QByteArray native = QFile::encodeName(FileName);
    do {
        fd_ = ::open(native.constData(), flags, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw EAuException(std::string(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EAuException(std::string(std::strerror(EISDIR)));
    }
}

TAuFileStream::~TAuFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t TAuFileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0;
    }
}

std::int64_t TAuFileStream::Write(const void* buffer, std::int64_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
    return done;
}

std::int64_t TAuFileStream::Seek(std::int64_t offset, base::SeekOrigin origin)
{
    const int whence = origin == base::SeekOrigin::Begin ? SEEK_SET
        : origin == base::SeekOrigin::Current            ? SEEK_CUR
                                                         : SEEK_END;
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

std::int64_t TAuFileStream::Size()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

} // namespace audio
