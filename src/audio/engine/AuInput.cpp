/*
 * Wraps the read cycle in DataLock. GetData, BeginRead and EndRead lock and then call their
 * unlocked forms, so a holder of the lock calls the ...Locked forms directly. ReadFromInput drains
 * GetData into a flat buffer.
 */
#include "audio/engine/AuInput.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AudioLog.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace audio {

void TAuInput::GetData(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    std::lock_guard lock(DataLock);
    FetchData(Buffer, Bytes);
}

void TAuInput::Reset()
{
    try {
        EndRead();
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "closing the read cycle failed:" << e.what();
    } catch (...) {
        qCWarning(lcAudio) << "closing the read cycle failed with an unknown exception";
    }
    // Cleared even when EndRead threw, so the input always leaves its cycle.
    Reading = false;
}

void TAuInput::BeginRead()
{
    std::lock_guard lock(DataLock);
    BeginReadLocked();
}

void TAuInput::BeginReadLocked()
{
    // A new cycle starts not exhausted; a failing PrepareRead sets it back before rethrowing.
    Exhausted = false;
    try {
        PrepareRead();
    } catch (const std::exception& e) {
        Exhausted = true;
        // Only the message survives, so any standard exception from PrepareRead reaches callers as
        // EAuException.
        throw EAuException(std::string(e.what()));
    }
}

void TAuInput::EndRead()
{
    std::lock_guard lock(DataLock);
    EndReadLocked();
}

void TAuInput::EndReadLocked()
{
    FinishRead();
}

std::uint32_t ReadFromInput(TAuInput& Input, void* Buffer, std::uint32_t Bytes, bool& EndOfInput)
{
    auto* out = static_cast<std::uint8_t*>(Buffer);
    return FillFromInput(
        Bytes, EndOfInput, [&Input](std::uint8_t*& Piece, std::uint32_t& Count) { Input.GetData(Piece, Count); },
        [&out](const std::uint8_t* Piece, std::uint32_t Count) {
            // FillFromInput has already clipped Count to what is still missing, so the copies
            // together never pass Bytes.
            std::memcpy(out, Piece, Count);
            out += Count;
        });
}

} // namespace audio
