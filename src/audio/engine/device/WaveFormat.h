#pragma once
#include <array>
#include <cstdint>

namespace audio::device {

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

using Guid = std::array<std::uint8_t, 16>;
// {00000001-0000-0010-8000-00AA00389B71}, little-endian as stored in files.
constexpr Guid KSDATAFORMAT_SUBTYPE_PCM = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The PCM wave format a sound buffer is opened with, in its plain form
// (FormatTag 1, Size 0) or its extensible form (FormatTag $FFFE, Size 22).
struct WaveFormat {
    std::uint16_t FormatTag = WAVE_FORMAT_PCM;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t Size = 0;
    // Extensible part.
    std::uint16_t ValidBitsPerSample = 0;
    std::uint32_t ChannelMask = 0;
    Guid SubFormat{};
};

// 3 for two channels, $3F for six, $FF for eight, 0 for any other count.
std::uint32_t ChannelMaskFor(std::uint32_t Channels);

WaveFormat MakeWaveFormat(std::uint32_t Channels, std::uint32_t Rate, std::uint32_t Bits, bool Extensible);

// What a sound buffer can play: 8, 16, 24 or 32-bit integer samples, 1 to 8
// channels, a rate from 1 Hz to 384 kHz.
bool IsPlayableFormat(const WaveFormat& Format);

} // namespace audio::device
