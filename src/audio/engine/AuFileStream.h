#pragma once
#include "base/Stream.h"

#include <QString>

#include <cstdint>

namespace audio {

// The file stream the file inputs read from. Mode $FFFF creates the file;
// any other mode opens an existing one with the access of its low two bits
// (0 read, 1 write, 2 read and write). Bits 4-7 name a sharing mode, which
// this platform does not enforce. A file that cannot be opened raises
// EAuException with the system's message for the error.
class TAuFileStream final : public base::Stream {
public:
    static constexpr std::uint16_t fmCreate = 0xFFFF;
    static constexpr std::uint16_t fmOpenRead = 0x0000;
    static constexpr std::uint16_t fmOpenWrite = 0x0001;
    static constexpr std::uint16_t fmOpenReadWrite = 0x0002;
    static constexpr std::uint16_t fmShareDenyWrite = 0x0020;

    TAuFileStream(const QString& FileName, std::uint16_t Mode);
    ~TAuFileStream() override;
    TAuFileStream(const TAuFileStream&) = delete;
    TAuFileStream& operator=(const TAuFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, base::SeekOrigin origin) override;
    std::int64_t Size() override;
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace audio
