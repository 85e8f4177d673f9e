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
class TAuFileStream final : public base::FileStream {
public:
    static constexpr std::uint16_t fmCreate = 0xFFFF;
    static constexpr std::uint16_t fmOpenRead = 0x0000;
    static constexpr std::uint16_t fmOpenWrite = 0x0001;
    static constexpr std::uint16_t fmOpenReadWrite = 0x0002;
    static constexpr std::uint16_t fmShareDenyWrite = 0x0020;

    // Not "Mode": that names base::FileStream's own modes here.
    TAuFileStream(const QString& FileName, std::uint16_t OpenMode);

private:
    // The open file, or EAuException.
    static int Open(const QString& FileName, std::uint16_t OpenMode);
};

} // namespace audio
