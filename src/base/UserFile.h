#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <fcntl.h>

// The one way to open a file that the user or a folder hands us: a name in
// a media folder, the channel list, a subtitle, a picture, the settings
// file. Any of them may be something else under a file's name: a FIFO
// (opening it waits for a writer for ever), a device (/dev/zero never
// ends), a link to either. Such a file is refused without waiting, and
// nothing is read past a limit chosen per kind of file.
namespace base {

enum class FileRefusal {
    None,
    CannotOpen, // missing, no permission...: errno says why
    Folder,
    NotAFile,   // a FIFO, socket or device, or a link to one
    TooLarge,
    ReadFailed, // errno says why
};

// What the reader may take of each kind of file.
constexpr std::int64_t MaxChannelListBytes = std::int64_t(1) << 20;
constexpr std::int64_t MaxPictureFileBytes = std::int64_t(1) << 29;

// An open descriptor, closed with the object.
class OpenedFile {
public:
    OpenedFile() = default;
    explicit OpenedFile(int fd) : fd_(fd) {}
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept : fd_(other.Release()) {}
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Hands the descriptor over; the object no longer closes it.
    int Release();

private:
    int fd_ = -1;
};

// Opens path (its bytes, see FileNames.h) with the open(2) flags given,
// close-on-exec and never as a controlling terminal. Something that is not
// a plain file now is not opened at all; what is opened is opened without
// waiting and looked at through the descriptor itself, so nothing swapped
// in meanwhile gets through; then it blocks again as a plain file does.
// A link to a plain file is a plain file. On refusal the result is closed,
// why says what was wrong and errno keeps the system's reason.
OpenedFile OpenUserFile(const QString& path, FileRefusal& why, int flags = O_RDONLY);

struct UserFileBytes {
    QByteArray Bytes;
    FileRefusal Refusal = FileRefusal::None;
    int Error = 0; // errno of CannotOpen and ReadFailed
    bool Ok() const { return Refusal == FileRefusal::None; }
    // A short English reason for the log.
    QString Reason() const;
};

// The whole file when it is a plain file of at most limit bytes.
UserFileBytes ReadUserFile(const QString& path, std::int64_t limit);

// Reads the rest of an open file, at most limit bytes; TooLarge when more
// is there. For callers that opened it themselves.
UserFileBytes ReadOpenedFile(int fd, std::int64_t limit);

QString RefusalText(FileRefusal why, int error);

} // namespace base
