// Thousands of random Run/Stop/Pause/Resume/Input calls on two outputs from
// the UI thread while playbacks end by themselves.
#include "EngineTestSupport.h"
#include "Watchdog.h"

#include "audio/engine/AuException.h"
#include "audio/engine/Synchronize.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

using namespace audio;
using namespace std::chrono_literals;

namespace {

struct Lane {
    TAuOutput* out = nullptr;
    std::vector<std::unique_ptr<TSignalIn>> inputs;
    std::multiset<std::uint64_t> done; // playback numbers OnDone reported
    std::atomic<int> ended{0};         // playbacks the thread finished
    int offMain = 0;
    bool chain = false; // OnDone starts the next input, as the music player does
    std::mt19937* rng = nullptr;

    void Attach()
    {
        out->OnSyncDone = [this](TComponent*) { ++ended; };
        out->OnDone = [this](TComponent*) {
            if (!IsMainThread())
                ++offMain;
            done.insert(out->DonePlayback());
            if (chain && (*rng)() % 3 == 0) {
                try {
                    out->Stop(false);
                    out->SetInput(inputs[(*rng)() % inputs.size()].get());
                    out->Run();
                } catch (const EAuException&) {
                }
            }
        };
    }
};

} // namespace

TEST(Stress, RandomControlOfTwoOutputsNeverDeadlocksOrRepeatsOnDone)
{
    const int operations = qEnvironmentVariableIntValue("KIVORA_STRESS_OPS") > 0
        ? qEnvironmentVariableIntValue("KIVORA_STRESS_OPS")
        : 3000;
    std::mt19937 rng(20240601);
    // The lanes (inputs and counters) outlive the outputs.
    Lane lanes[2];
    TDXAudioOut music;
    TDSAudioOut radio;
    UseNullDevice(music);
    UseNullDevice(radio);
    music.Latency = 30;
    radio.SetLatency(30);

    lanes[0].out = &music;
    lanes[1].out = &radio;
    for (Lane& lane : lanes) {
        lane.rng = &rng;
        lane.chain = true;
        // Short tracks (10-60 ms) so playbacks keep ending by themselves,
        // one source without audio and one that cannot be opened.
        for (int i = 0; i < 4; ++i)
            lane.inputs.push_back(std::make_unique<TSignalIn>(2, 16, 44100, 441 * (1 + 2 * i)));
        lane.inputs.push_back(std::make_unique<TSignalIn>(2, 16, 44100, 4410));
        lane.inputs.back()->Unplayable = true;
        lane.inputs.push_back(std::make_unique<TSignalIn>(2, 16, 44100, 4410));
        lane.inputs.back()->OpenError = QStringLiteral("Permission denied");
        lane.Attach();
    }

    {
        Watchdog watchdog("stress test", 300s);
        for (int op = 0; op < operations; ++op) {
            Lane& lane = lanes[rng() % 2];
            TAuOutput& out = *lane.out;
            try {
                switch (rng() % 8) {
                case 0:
                case 1: out.Run(); break;
                case 2: out.Stop(true); break;
                case 3: out.Stop(false); break;
                case 4: out.Pause(); break;
                case 5: out.Resume(); break;
                case 6: out.SetInput(lane.inputs[rng() % lane.inputs.size()].get()); break;
                case 7: out.SetInput(rng() % 8 == 0 ? nullptr : lane.inputs[rng() % lane.inputs.size()].get()); break;
                }
            } catch (const EAuException& e) {
                const QString m = e.Message();
                ASSERT_TRUE(m == "Component is Busy" || m == "Input is not assigned" || m == "Input is not assigned.")
                    << m.toStdString();
            }
            // Let the UI thread breathe now and then, as an event loop would.
            if (rng() % 4 == 0)
                QCoreApplication::processEvents();
            if (rng() % 16 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 8));
        }
        for (Lane& lane : lanes) {
            lane.chain = false;
            lane.out->Resume();
            lane.out->Stop(false);
        }
        PumpFor(300ms);
    }

    for (Lane& lane : lanes) {
        const std::uint64_t runs = lane.out->RunNumber();
        SCOPED_TRACE(testing::Message() << (lane.out == &music ? "music" : "radio") << ", " << runs << " runs, "
                                        << lane.done.size() << " OnDone");
        EXPECT_FALSE(lane.out->Playing);
        EXPECT_GT(runs, 100u);
        EXPECT_EQ(std::uint64_t(lane.ended), runs) << "every started playback ends exactly once";
        EXPECT_EQ(lane.offMain, 0);
        std::uint64_t previous = 0;
        for (std::uint64_t n : lane.done) {
            EXPECT_NE(n, previous) << "two OnDone for playback " << n;
            EXPECT_GE(n, 1u);
            EXPECT_LE(n, runs);
            previous = n;
        }
        EXPECT_GT(lane.done.size(), 10u) << "playbacks do end by themselves";
        std::printf("%s: %llu runs, %zu reported by OnDone\n", lane.out == &music ? "music" : "radio",
                    (unsigned long long)runs, lane.done.size());

        // And the output still plays a track to its end afterwards.
        const size_t before = lane.done.size();
        lane.out->SetInput(lane.inputs[1].get());
        lane.out->Run();
        ASSERT_TRUE(PumpUntil([&] { return lane.done.size() == before + 1; }, 5s));
        PumpFor(100ms);
        EXPECT_EQ(lane.done.size(), before + 1);
    }
}

// What the UI thread reads while playbacks start and end on the playback
// thread (progress, the input's format and length, the error text, the
// device kind, a seek of the next start), for inputs with and without audio:
// every value is one the input or output really had.
TEST(Stress, UiThreadReadsWhilePlaybacksStartAndEnd)
{
    TDXAudioOut music;
    TDSAudioOut radio;
    UseNullDevice(music);
    UseNullDevice(radio);
    music.Latency = 30;
    radio.SetLatency(30);
    TSignalIn tone(2, 16, 44100, 441 * 3);
    TSignalIn silent(2, 16, 44100, 4410);
    silent.Unplayable = true;

    Watchdog watchdog("stress test", 120s);
    for (int i = 0; i < 120; ++i) {
        TAuOutput& out = i % 4 < 2 ? static_cast<TAuOutput&>(music) : radio;
        TSignalIn& in = i % 2 ? silent : tone;
        out.SetInput(&in);
        out.Run();
        int looks = 0;
        do {
            const int progress = out.Progress();
            EXPECT_TRUE(progress >= 0 && progress <= 100) << progress;
            // Opened by the getter or by the read cycle: the file's format,
            // or the stand-in format of a source without audio.
            const std::uint32_t bits = in.BitsPerSample(), rate = in.SampleRate(), channels = in.Channels();
            if (&in == &tone) {
                EXPECT_EQ(bits, 16u);
                EXPECT_EQ(rate, 44100u);
                EXPECT_EQ(channels, 2u);
                EXPECT_EQ(in.TotalTime(), 0);
                EXPECT_EQ(in.TotalSamples(), 441 * 3);
            } else {
                EXPECT_TRUE(bits == 0 || bits == 8) << bits;
                EXPECT_TRUE(rate == 0 || rate == 8000) << rate;
                EXPECT_TRUE(channels == 0 || channels == 1) << channels;
                EXPECT_EQ(in.TotalTime(), 0);
                EXPECT_EQ(in.TotalSamples(), -1);
            }
            EXPECT_EQ(in.Seconds, 0);
            EXPECT_TRUE(out.ErrorMessage().isEmpty()) << out.ErrorMessage().toStdString();
            const QString kind = static_cast<TDeviceAudioOut&>(out).DeviceKind();
            EXPECT_TRUE(kind.isEmpty() || kind == "null") << kind.toStdString();
            ++looks;
            if (looks % 8 == 0)
                QCoreApplication::processEvents();
        } while (out.Playing);
        // Between playbacks a seek sets where the next one starts.
        out.Stop(false);
        if (&in == &tone) {
            EXPECT_TRUE(in.Seek(0));
        }
    }
}
