/*
 * Opens and reads files named by the user or a folder while refusing anything that is not a
 * regular file. OpenUserFile checks the path with stat, opens without blocking, checks the
 * descriptor again with fstat, then makes it blocking. ReadOpenedFile reads at most limit bytes
 * from a descriptor, and ReadUserFile joins the two. OpenedFile owns the descriptor and closes it
 * when destroyed; a move passes it on through Release.
 */
#include "base/UserFile.h"

#include "base/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

OpenedFile::~OpenedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held until now is closed before the other's is taken; the self-move guard
        // above keeps it from closing its own new descriptor.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int OpenedFile::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

FileRefusal KindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return FileRefusal::None;
    return S_ISDIR(st.st_mode) ? FileRefusal::Folder : FileRefusal::NotAFile;
}

} // namespace

OpenedFile OpenUserFile(const QString& path, FileRefusal& why, int flags)
{
    why = FileRefusal::None;
    const QByteArray native = NativeName(path);
    // Opening a device may itself do something (a tape rewinds); what is
    // not a plain file now is left alone.
    struct stat st {};
    // A failed stat (for example, a missing name) falls through to open, so errno then carries
    // open's reason.
    if (::stat(native.constData(), &st) == 0 && KindOf(st) != FileRefusal::None) {
        why = KindOf(st);
        errno = why == FileRefusal::Folder ? EISDIR : ENODEV;
        return {};
    }
    int fd;
    // A signal that interrupts open is retried rather than reported as CannotOpen.
    do
        fd = ::open(native.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    OpenedFile file(fd);
    if (!file.IsOpen()) {
        // EISDIR can still come from open itself, for example when the flags ask for writing on a
        // folder.
        why = errno == EISDIR ? FileRefusal::Folder : FileRefusal::CannotOpen;
        return {};
    }
    // What was opened, not what the name pointed at a moment ago.
    if (::fstat(fd, &st) != 0) {
        why = FileRefusal::CannotOpen;
        return {};
    }
    if (KindOf(st) != FileRefusal::None) {
        why = KindOf(st);
        errno = why == FileRefusal::Folder ? EISDIR : ENODEV;
        return {};
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Only the open had to avoid blocking; reads from here on block as they do for any plain file.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        why = FileRefusal::CannotOpen;
        return {};
    }
    return file;
}

UserFileBytes ReadOpenedFile(int fd, std::int64_t limit)
{
    UserFileBytes result;
    struct stat st {};
    // If fstat fails, st stays zeroed, so the buffer starts at one byte and grows as the reads
    // need.
    if (::fstat(fd, &st) == 0 && st.st_size > limit) {
        result.Refusal = FileRefusal::TooLarge;
        return result;
    }
    // The size said at open may change; one byte past the limit tells a
    // file that grew meanwhile.
    const std::int64_t want = std::min<std::int64_t>(limit + 1, std::max<std::int64_t>(st.st_size, 0) + 1);
    QByteArray bytes;
    bytes.resize(qsizetype(std::max<std::int64_t>(want, 1)));
    std::int64_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > limit)
                break;
            bytes.resize(qsizetype(std::min<std::int64_t>(limit + 1, done * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.Refusal = FileRefusal::ReadFailed;
            result.Error = errno;
            return result;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > limit) {
        result.Refusal = FileRefusal::TooLarge;
        return result;
    }
    bytes.resize(qsizetype(done));
    result.Bytes = std::move(bytes);
    return result;
}

UserFileBytes ReadUserFile(const QString& path, std::int64_t limit)
{
    FileRefusal why = FileRefusal::None;
    const OpenedFile file = OpenUserFile(path, why);
    if (!file.IsOpen()) {
        UserFileBytes result;
        result.Refusal = why;
        result.Error = errno;
        return result;
    }
    return ReadOpenedFile(file.Fd(), limit);
}

QString RefusalText(FileRefusal why, int error)
{
    switch (why) {
    case FileRefusal::None: return {};
    case FileRefusal::Folder: return QStringLiteral("is a folder");
    case FileRefusal::NotAFile: return QStringLiteral("not a plain file");
    case FileRefusal::TooLarge: return QStringLiteral("file too large");
    case FileRefusal::CannotOpen:
    case FileRefusal::ReadFailed: break;
    }
    // CannotOpen and ReadFailed have no fixed text, so the system's message for the stored errno
    // is used.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString UserFileBytes::Reason() const { return RefusalText(Refusal, Error); }

} // namespace base
