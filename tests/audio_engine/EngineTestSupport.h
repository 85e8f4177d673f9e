#pragma once
#include "SignalInput.h"

#include "audio/engine/AuOutput.h"
#include "audio/engine/AuThread.h"
#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/device/NullDevice.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Runs the UI thread's event loop until Done holds or Timeout passes.
bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout = std::chrono::seconds(10));
// Runs the UI thread's event loop for a while.
void PumpFor(std::chrono::milliseconds Duration);

// Every device the output opens is a capture device writing into Log.
template <class Output>
void UseCapture(Output& Out, std::shared_ptr<audio::device::CaptureLog> Log)
{
    Out.DeviceOpener = [Log](const audio::device::DeviceEntry&, int, std::unique_ptr<audio::device::SoundDevice>& Device) {
        Device = std::make_unique<audio::device::NullDevice>(Log);
        return audio::device::DS_OK;
    };
}

// Every device the output opens is a null device that keeps nothing.
template <class Output>
void UseNullDevice(Output& Out)
{
    UseCapture(Out, nullptr);
}

// Counts an output's events and where they ran.
struct EventCounter {
    int Done = 0;
    std::atomic<int> SyncDone{0}; // counted on the playback thread
    int Exceptions = 0;
    int Underruns = 0;
    int OffMainThread = 0;
    std::vector<int> Progress;
    void Attach(audio::TAuOutput& Out);
};
