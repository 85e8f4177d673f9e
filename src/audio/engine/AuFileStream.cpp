/*
 * Opens the file for TAuFileStream and hands the descriptor to base::FileStream, translating the
 * open mode into POSIX flags and throwing EAuException on failure.
 */
#include "audio/engine/AuFileStream.h"

#include "audio/engine/AuException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace audio {

TAuFileStream::TAuFileStream(const QString& FileName, std::uint16_t OpenMode)
    : base::FileStream(Open(FileName, OpenMode))
{
}

int TAuFileStream::Open(const QString& FileName, std::uint16_t OpenMode)
{
    int flags;
    // fmCreate is tested before masking, because 0xFFFF & 3 is 3, which would fall to read-only.
    if (OpenMode == fmCreate) {
        flags = O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // Sharing bits are dropped here: 0x22 opens read-write, and 3 opens read-only.
        switch (OpenMode & 3) {
        case 1: flags = O_WRONLY; break;
        case 2: flags = O_RDWR; break;
        default: flags = O_RDONLY; break;
        }
    }
    // A folder comes back as EISDIR, reported like any other error.
    base::FileRefusal why = base::FileRefusal::None;
    const int fd = OpenFile(FileName, flags, why);
    // A NotAFile refusal gets its own text; any other failure takes the system message for errno.
    if (fd < 0)
        throw EAuException(why == base::FileRefusal::NotAFile ? std::string("not a plain file") : std::string(std::strerror(errno)));
    return fd;
}

} // namespace audio
