#pragma once
#include <cstdint>

// The system's output volume, per channel as 0..255. Where the default sound
// card has a mixer (Master, else PCM) it is used; where there is none, a
// process-wide software level stands in, and our audio outputs and the video
// player scale their samples by SoftwareVolumeFactor().

// Filled by ReadWaveVolume; 0 until then.
extern std::uint8_t WaveLevelLeft;
extern std::uint8_t WaveLevelRight;

void ReadWaveVolume();
void WriteWaveVolume(std::uint8_t left, std::uint8_t right);

struct TVolumeFactor {
    float Left;
    float Right;
};
// 1.0 for both channels while the mixer does the work; level / 255 otherwise.
// Safe to call from any thread (playback threads read it per block).
TVolumeFactor SoftwareVolumeFactor();

// Whether the last read or write reached a hardware mixer.
bool WaveVolumeUsesMixer();

// Tests: forget the mixer and use the software level only (true), or try
// the mixer again (false).
void ForceSoftwareVolume(bool force);
