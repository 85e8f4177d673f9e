#pragma once
#include "base/Stream.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// Byte-level helpers of the tag reader. Sizes in tag headers are claims made
// by outside bytes: every read here is capped by what the stream really holds,
// so a lying size never makes the reader allocate or read more than exists.
namespace tags::bytes {

// Bytes between the position and the end, or -1 when the stream cannot tell.
std::int64_t Remaining(base::Stream& stream);

// Reads up to count bytes (fewer when the stream ends first).
QByteArray ReadUpTo(base::Stream& stream, std::int64_t count);

// Reads exactly count bytes into out; false, with nothing allocated for a
// size the stream cannot hold, when the stream ends first.
bool ReadExactly(base::Stream& stream, std::int64_t count, QByteArray& out);

// Undoes unsynchronisation: every $FF $00 pair becomes $FF, everything else,
// the last byte included, is kept.
QByteArray Resynchronise(QByteArrayView raw);

inline std::uint32_t BigEndian(const unsigned char* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Syncsafe as tags write it: 7 bits a byte. Bytes with the top bit set are
// taken at face value, as other readers of such tags do.
inline std::uint32_t Syncsafe(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 21) + (std::uint32_t(p[1]) << 14) + (std::uint32_t(p[2]) << 7) + p[3];
}

} // namespace tags::bytes
