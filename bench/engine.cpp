// Audio engine figures: the CPU the playback thread spends per second of
// 44.1 kHz stereo PCM (its own CPU clock, so that what other programs on a
// busy machine do is not counted; the whole process's figure beside it, and
// the cost of copying the same PCM once with memcpy), and how long
// Stop(false) takes on a playing output. The baseline of both is the engine
// of an earlier commit, built from the same file and measured in the same
// run: bench/engine_baseline.sh REF.
#include "audio/engine/AuFileIn.h"
#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/Synchronize.h"
#include "audio/engine/device/NullDevice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace audio;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr std::uint32_t FrameBytes = 4;

// CPU seconds the calling thread has run.
double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Times the calling thread gave up the CPU to wait: its wake-ups.
long ThreadWaits()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The playback thread's CPU clock and its count of waits at the start and at
// the end of one playback, both read on that thread: the input is opened
// there when a read cycle begins, and OnSyncDone runs there once the device
// is released. Any engine the bench is built against does both. On a virtual
// machine a wake-up itself costs tens of microseconds of CPU, and what it
// costs varies from minute to minute; the count does not.
struct PlaybackClock {
    std::atomic<bool> started {false};
    std::atomic<double> start {0};
    std::atomic<double> end {0};
    std::atomic<long> startWaits {0};
    std::atomic<long> endWaits {0};
    std::atomic<std::thread::id> thread {};
    std::atomic<bool> sameThread {true};

    void Start()
    {
        if (started.exchange(true))
            return;
        thread = std::this_thread::get_id();
        startWaits = ThreadWaits();
        start = ThreadCpuSeconds();
    }
    void End()
    {
        end = ThreadCpuSeconds();
        endWaits = ThreadWaits();
        if (thread.load() != std::this_thread::get_id())
            sameThread = false;
    }
};

// Decoded PCM in memory, handed out in MP3-frame-sized pieces: what a
// decoder costs is not the engine's.
class TMemoryPcmIn final : public TAuFileIn {
public:
    explicit TMemoryPcmIn(const std::vector<std::uint8_t>& Pcm, PlaybackClock* Clock = nullptr)
        : pcm_(Pcm), clock_(Clock)
    {
        FFileName = QStringLiteral("memory");
    }
    ~TMemoryPcmIn() override { CloseFile(); }
    void OpenFile() override
    {
        std::lock_guard lock(SourceLock);
        if (OpenCount > 0)
            return;
        if (clock_ && Reading)
            clock_->Start();
        Playable = true;
        SampleBits = 16;
        ChannelCount = 2;
        Rate = ::Rate;
        TotalBytes = std::int64_t(pcm_.size());
        position_ = 0;
        ++OpenCount;
    }
    void CloseFile() override { OpenCount = 0; }
    void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override
    {
        const std::size_t n = std::min<std::size_t>({Bytes, 4608, pcm_.size() - position_});
        Buffer = n ? const_cast<std::uint8_t*>(pcm_.data()) + position_ : nullptr;
        Bytes = static_cast<std::uint32_t>(n);
        position_ += n;
    }
    bool SeekSample(std::int64_t& Sample) override
    {
        position_ = std::min<std::size_t>(std::size_t(Sample) * FrameBytes, pcm_.size());
        return true;
    }

private:
    const std::vector<std::uint8_t>& pcm_;
    PlaybackClock* const clock_;
    std::size_t position_ = 0;
};

struct Cpu {
    double thread = 0;
    double process = 0;
    double wakeups = 0;
};

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

std::vector<std::uint8_t> Pcm(double Seconds)
{
    std::vector<std::uint8_t> pcm(std::size_t(Seconds * Rate) * FrameBytes);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = std::uint8_t(i * 2654435761u >> 13);
    return pcm;
}

template <class Output>
void UseNullDevice(Output& Out)
{
    Out.DeviceOpener = [](const device::DeviceEntry&, int, std::unique_ptr<device::SoundDevice>& d) {
        d = std::make_unique<device::NullDevice>();
        return device::DS_OK;
    };
}

// Plays Seconds of PCM to the end and returns the CPU the playback thread
// spent on it, and the whole process's meanwhile (the UI thread only waits,
// so that is the playback thread, the dispatcher and the device's clock;
// on a shared machine it also carries what the kernel charges to whichever
// thread runs).
template <class Output>
Cpu PlaybackCpu(double Seconds)
{
    const std::vector<std::uint8_t> pcm = Pcm(Seconds);
    PlaybackClock clock;
    TMemoryPcmIn input(pcm, &clock);
    Output out;
    UseNullDevice(out);
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    out.OnSyncDone = [&](TComponent*) {
        clock.End();
        std::lock_guard lock(m);
        ended = true;
        cv.notify_all();
    };
    out.SetInput(&input);
    const double before = CpuSeconds();
    out.Run();
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return ended; });
    }
    const double after = CpuSeconds();
    if (!clock.started || !clock.sameThread)
        std::fprintf(stderr, "the playback thread's clock was not read on that thread\n");
    return {clock.end - clock.start, after - before, double(clock.endWaits - clock.startWaits)};
}

// Three plays of Seconds each; the median of each figure.
template <class Output>
Cpu MedianPlaybackCpu(double Seconds)
{
    std::vector<Cpu> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(PlaybackCpu<Output>(Seconds));
    auto median = [&](double Cpu::*field) {
        std::vector<double> v;
        for (const Cpu& c : runs)
            v.push_back(c.*field);
        std::sort(v.begin(), v.end());
        return v[1];
    };
    return {median(&Cpu::thread), median(&Cpu::process), median(&Cpu::wakeups)};
}

template <class Output>
void PlaybackOverhead(benchmark::State& state)
{
    const double seconds = 10.0;
    Cpu cpu;
    for (auto _ : state)
        cpu = MedianPlaybackCpu<Output>(seconds);
    // Baseline: the same PCM copied once.
    const std::vector<std::uint8_t> pcm = Pcm(seconds);
    std::vector<std::uint8_t> copy(pcm.size());
    const double before = ThreadCpuSeconds();
    for (int i = 0; i < 100; ++i) {
        std::memcpy(copy.data(), pcm.data(), pcm.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    const double memcpyCpu = (ThreadCpuSeconds() - before) / 100;
    state.counters["thread_cpu_ms_per_audio_s"] = cpu.thread / seconds * 1000;
    state.counters["process_cpu_ms_per_audio_s"] = cpu.process / seconds * 1000;
    state.counters["wakeups_per_audio_s"] = cpu.wakeups / seconds;
    state.counters["percent_of_a_core"] = cpu.thread / seconds * 100;
    state.counters["memcpy_ms_per_audio_s"] = memcpyCpu / seconds * 1000;
    state.counters["ratio_vs_memcpy"] = memcpyCpu > 0 ? cpu.thread / memcpyCpu : 0;
}

void BM_PlaybackOverhead_DX(benchmark::State& state) { PlaybackOverhead<TDXAudioOut>(state); }
void BM_PlaybackOverhead_DS(benchmark::State& state) { PlaybackOverhead<TDSAudioOut>(state); }
BENCHMARK(BM_PlaybackOverhead_DX)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PlaybackOverhead_DS)->Iterations(1)->Unit(benchmark::kSecond);

// A thread that wakes as often as the music output's playback thread (every
// 33 ms) and does nothing: what the waking alone costs on this machine.
void BM_BareWakeups(benchmark::State& state)
{
    const double seconds = 10.0;
    double cpu = 0;
    for (auto _ : state) {
        std::thread sleeper([&] {
            const double before = ThreadCpuSeconds();
            std::mutex m;
            std::condition_variable cv;
            std::unique_lock lock(m);
            for (int i = 0; i < int(seconds * 30); ++i)
                cv.wait_for(lock, 33ms, [] { return false; });
            cpu = ThreadCpuSeconds() - before;
        });
        sleeper.join();
    }
    state.counters["cpu_ms_per_s"] = cpu / seconds * 1000;
    state.counters["percent_of_a_core"] = cpu / seconds * 100;
}
BENCHMARK(BM_BareWakeups)->Iterations(1)->Unit(benchmark::kSecond);

void Pump(std::chrono::milliseconds Duration)
{
    const auto until = std::chrono::steady_clock::now() + Duration;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        CheckSynchronize();
        std::this_thread::sleep_for(1ms);
    }
}

// Stop(false) on a playing output, 40 times at random points of the block
// cycle; reports the median and the worst in milliseconds.
template <class Output>
void StopLatency(benchmark::State& state)
{
    const std::vector<std::uint8_t> pcm = Pcm(30);
    TMemoryPcmIn input(pcm);
    Output out;
    UseNullDevice(out);
    out.SetInput(&input);
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            out.Run();
            Pump(std::chrono::milliseconds(60 + (i * 37) % 90));
            const auto start = std::chrono::steady_clock::now();
            out.Stop(false);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

void BM_StopLatency_DX(benchmark::State& state) { StopLatency<TDXAudioOut>(state); }
void BM_StopLatency_DS(benchmark::State& state) { StopLatency<TDSAudioOut>(state); }
BENCHMARK(BM_StopLatency_DX)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StopLatency_DS)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
