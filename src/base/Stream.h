#pragma once
#include "base/UserFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

// Byte streams the parsers of outside bytes read from: a file or a block of
// memory, with the position/size/seek model every reader relies on.
namespace base {

enum class SeekOrigin { Begin, Current, End };

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Stream {
public:
    virtual ~Stream() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Moves the position; returns the new position, or -1 when refused.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t Size();

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t pos) { Seek(pos, SeekOrigin::Begin); }
    // Reads exactly count bytes or returns false (the position is then unspecified).
    bool ReadExact(void* buffer, std::int64_t count);
};

class FileStream : public Stream {
public:
    enum class Mode { Read, ReadWrite, Create };
    // Throws StreamError when the file cannot be opened.
    FileStream(const QString& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override;
    int Handle() const { return fd_; }

protected:
    // Takes over fd, an open file, for a stream with its own way of opening.
    explicit FileStream(int fd) : fd_(fd) {}
    // Opens path with the open(2) flags as every file from the user is
    // opened (OpenUserFile), a new file with mode 0644. Returns the
    // descriptor, or -1 with why (and errno) telling why not.
    static int OpenFile(const QString& path, int flags, FileRefusal& why);

private:
    int fd_ = -1;
};

class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(QByteArray data) : data_(std::move(data)) {}
    MemoryStream(const void* data, std::int64_t size)
        : data_(static_cast<const char*>(data), static_cast<qsizetype>(size)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return data_.size(); }

    const QByteArray& Data() const { return data_; }
    QByteArray& Data() { return data_; }

private:
    QByteArray data_;
    std::int64_t pos_ = 0;
};

} // namespace base
