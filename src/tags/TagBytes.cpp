/*
 * Reads from streams in counts capped by the bytes that remain, and strips unsynchronisation
 * bytes. ReadUpTo grows its buffer only as data arrives, and ReadExactly adds an up-front check
 * against the stream's size. Resynchronise works in one pass over memory.
 */
#include "tags/TagBytes.h"

#include <algorithm>
#include <cstring>

namespace tags::bytes {
namespace {

// Streams that cannot tell their size are read in steps of this size, so a
// claimed size is never allocated up front.
constexpr std::int64_t kChunk = 64 * 1024;

} // namespace

std::int64_t Remaining(base::Stream& stream)
{
    const std::int64_t size = stream.Size();
    const std::int64_t position = stream.Position();
    // A negative size or position means unknown; a position past the end gives 0.
    if (size < 0 || position < 0)
        return -1;
    return std::max<std::int64_t>(size - position, 0);
}

QByteArray ReadUpTo(base::Stream& stream, std::int64_t count)
{
    QByteArray out;
    if (count <= 0)
        return out;
    const std::int64_t remaining = Remaining(stream);
    // Known size: remaining 100 and count 1000 give want 100, and a short read of 40 leaves
    // min(960, 60) = 60. Unknown size: count 100000 reads 65536, then 34464.
    std::int64_t want = remaining >= 0 ? std::min(count, remaining) : std::min(count, kChunk);
    qsizetype filled = 0;
    while (want > 0) {
        out.resize(static_cast<qsizetype>(filled + want));
        const std::int64_t got = stream.Read(out.data() + filled, want);
        // A read of zero or an error ends the loop, and the buffer is cut back to what was filled.
        if (got <= 0)
            break;
        filled += static_cast<qsizetype>(got);
        count -= got;
        want = std::min(count, remaining >= 0 ? want - got : kChunk);
    }
    out.resize(filled);
    return out;
}

bool ReadExactly(base::Stream& stream, std::int64_t count, QByteArray& out)
{
    out.clear();
    if (count <= 0)
        return true;
    const std::int64_t remaining = Remaining(stream);
    // A stream known to be too short fails before anything is read.
    if (remaining >= 0 && remaining < count)
        return false;
    out = ReadUpTo(stream, count);
    return out.size() == count;
}

QByteArray Resynchronise(QByteArrayView raw)
{
    // Output is never longer than input, so one buffer of that size is enough.
    QByteArray out(raw.size(), Qt::Uninitialized);
    const char* in = raw.data();
    const char* const end = in + raw.size();
    char* dst = out.data();
    while (in < end) {
        const void* ff = std::memchr(in, 0xFF, static_cast<size_t>(end - in));
        const char* stop = ff ? static_cast<const char*>(ff) + 1 : end;
        std::memcpy(dst, in, static_cast<size_t>(stop - in));
        dst += stop - in;
        in = stop;
        // Only the zero right after an FF is dropped: FF 00 00 gives FF 00.
        if (ff && in < end && *in == 0)
            ++in;
    }
    out.resize(dst - out.data());
    return out;
}

} // namespace tags::bytes
