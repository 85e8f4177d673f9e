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
    Reading = false;
}

void TAuInput::BeginRead()
{
    std::lock_guard lock(DataLock);
    Exhausted = false;
    try {
        PrepareRead();
    } catch (const std::exception& e) {
        Exhausted = true;
        throw EAuException(std::string(e.what()));
    }
}

void TAuInput::EndRead()
{
    std::lock_guard lock(DataLock);
    FinishRead();
}

std::uint32_t ReadFromInput(TAuInput& Input, void* Buffer, std::uint32_t Bytes, bool& EndOfInput)
{
    auto* out = static_cast<std::uint8_t*>(Buffer);
    std::uint32_t copied = 0;
    EndOfInput = false;
    while (copied < Bytes) {
        std::uint8_t* piece = nullptr;
        std::uint32_t count = Bytes - copied;
        Input.GetData(piece, count);
        if (count == 0 || piece == nullptr) {
            EndOfInput = true;
            break;
        }
        count = std::min(count, Bytes - copied);
        std::memcpy(out + copied, piece, count);
        copied += count;
    }
    return copied;
}

} // namespace audio
