// Both outputs driven by a generated signal into the capture device.
#include "EngineTestSupport.h"
#include "LogCapture.h"

#include "audio/engine/AuException.h"
#include "audio/engine/Synchronize.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

using namespace audio;
using namespace std::chrono_literals;

namespace {

// DX runs with PrefetchData set, DXCopying is the same output with it cleared, and DS is the other
// output type.
enum class Kind { DX, DXCopying, DS };

const char* Name(Kind k)
{
    return k == Kind::DX ? "DX" : k == Kind::DXCopying ? "DX without prefetch" : "DS";
}

// One output of either kind on a capture device, with its events counted.
struct Rig {
    // Only one of dx and ds is created. out points at whichever exists, and the capture opener,
    // latency and underrun counter are wired the same way for both.
    explicit Rig(Kind k, std::uint32_t Latency = 100) : kind(k)
    {
        if (k == Kind::DS) {
            ds = std::make_unique<TDSAudioOut>();
            UseCapture(*ds, log);
            ds->SetLatency(Latency);
            ds->OnUnderrun = [this](TComponent*) { ++events.Underruns; };
            out = ds.get();
        } else {
            dx = std::make_unique<TDXAudioOut>();
            UseCapture(*dx, log);
            dx->Latency = Latency;
            dx->PrefetchData = k == Kind::DX;
            dx->OnUnderrun = [this](TComponent*) { ++events.Underruns; };
            out = dx.get();
        }
        events.Attach(*out);
    }
    std::uint8_t Silence() const { return ds ? ds->SilenceByte : dx->SilenceByte; }
    // Plays In to its end and waits for OnDone.
    void PlayToEnd(TAuInput& In, std::chrono::milliseconds Limit = 10s)
    {
        out->SetInput(&In);
        out->Run();
        ASSERT_TRUE(PumpUntil([&] { return events.Done > 0; }, Limit)) << Name(kind);
    }

    Kind kind;
    // Outlives the outputs: their threads may count an event while they stop.
    EventCounter events;
    std::shared_ptr<device::CaptureLog> log = std::make_shared<device::CaptureLog>();
    std::unique_ptr<TDXAudioOut> dx;
    std::unique_ptr<TDSAudioOut> ds;
    TAuOutput* out = nullptr;
};

// The captured stream is the input's bytes, then nothing but silence.
void ExpectSignalThenSilence(const QByteArray& Captured, std::int64_t Bytes, std::uint8_t Silence)
{
    ASSERT_GE(Captured.size(), Bytes);
    const QByteArray expected = TSignalIn::Expected(Bytes);
    if (Captured.left(Bytes) != expected) {
        qsizetype at = 0;
        // The loop ends inside the first Bytes bytes, because the two prefixes differ somewhere
        // there.
        while (Captured[at] == expected[at])
            ++at;
        // found is where the next 64 expected bytes appear in the capture, or -1. The zero run
        // shows whether silence was played in their place.
        const qsizetype found = Captured.indexOf(expected.mid(at, 64));
        qsizetype silentRun = 0;
        while (at + silentRun < Captured.size() && Captured[at + silentRun] == 0)
            ++silentRun;
        FAIL() << "first difference at byte " << at << " of " << Bytes << "; the expected bytes there appear at "
               << found << "; " << silentRun << " zero bytes follow in the capture of " << Captured.size();
    }
    // Past the signal, every captured byte must equal the output's silence byte.
    for (qsizetype i = Bytes; i < Captured.size(); ++i)
        ASSERT_EQ(std::uint8_t(Captured[i]), Silence) << "byte " << i << " after the signal";
}

} // namespace

TEST(Outputs, EveryByteOfTheInputReachesTheDevice)
{
    struct Format {
        std::uint32_t channels, bits, rate;
    };
    const Format formats[] = {{1, 8, 22050}, {2, 16, 44100}, {2, 24, 48000}, {6, 16, 32000}};
    for (Kind kind : {Kind::DX, Kind::DXCopying, Kind::DS}) {
        for (const Format f : formats) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " " << f.channels << "ch " << f.bits << "-bit");
            // A roomy buffer, so a busy machine does not make the writer late.
            Rig rig(kind, 400);
            // 0.3 s and an odd tail that ends inside a buffer.
            TSignalIn in(f.channels, f.bits, f.rate, f.rate * 3 / 10 + 77);
            rig.PlayToEnd(in);
            EXPECT_EQ(rig.events.Done, 1);
            EXPECT_EQ(rig.events.Exceptions, 0) << rig.out->ErrorMessage().toStdString();
            EXPECT_EQ(rig.events.OffMainThread, 0);
            ASSERT_EQ(rig.events.Underruns, 0) << "the machine was too busy to judge the bytes";
            ExpectSignalThenSilence(rig.log->Bytes(), in.TotalBytes, f.bits == 8 ? 128 : 0);

            const device::WaveFormat wave = rig.log->Format();
            // The extensible format is expected with more than two channels, or with 24 bits on
            // the DX outputs. DS keeps plain PCM for 24-bit stereo.
            const bool extensible = f.channels > 2 || (f.bits == 24 && kind != Kind::DS);
            EXPECT_EQ(wave.FormatTag, extensible ? device::WAVE_FORMAT_EXTENSIBLE : device::WAVE_FORMAT_PCM);
            EXPECT_EQ(wave.Size, extensible ? 22 : 0);
            EXPECT_EQ(wave.ChannelMask, extensible ? device::ChannelMaskFor(f.channels) : 0u);
            EXPECT_EQ(wave.SamplesPerSec, f.rate);
            // BlockAlign is bytes per frame, for example 6 × 16 / 8 = 12.
            EXPECT_EQ(wave.BlockAlign, f.channels * f.bits / 8);
        }
    }
}

TEST(Outputs, BufferSizesFollowLatencyAndSpeed)
{
    Rig dx(Kind::DX);
    TSignalIn in(2, 16, 44100, 4410);
    dx.dx->FramesInBuffer(); // the form's 24576 is replaced by Latency's tenth of a second
    dx.PlayToEnd(in);
    // A 100 ms latency at 44100 Hz gives 4410 frames of 4 bytes, or 17640 bytes. The polling
    // interval is 33 ms, a third of the latency.
    EXPECT_EQ(dx.dx->FramesInBuffer(), 4410u);
    EXPECT_EQ(dx.dx->BufferBytes, 17640u);
    EXPECT_EQ(dx.dx->PollingInterval, 33u);

    Rig ds(Kind::DS);
    TSignalIn in2(2, 16, 44100, 4410);
    ds.PlayToEnd(in2);
    EXPECT_EQ(ds.ds->BufferFrames, 4410u);
    EXPECT_EQ(ds.ds->BufferBytes / 2, 8820u);

    Rig fast(Kind::DX);
    fast.dx->SpeedFactor = 1.5f;
    TSignalIn in3(2, 16, 44100, 4410);
    fast.PlayToEnd(in3);
    // At a speed of 1.5 the device is opened at 44100 × 1.5 = 66150 Hz.
    EXPECT_EQ(fast.dx->OutRate, 66150u);
    EXPECT_EQ(fast.log->Format().SamplesPerSec, 66150u);

    // Latency 0 keeps the configured buffer and polling.
    Rig fixed(Kind::DX, 0);
    fixed.dx->SetFramesInBuffer(8192);
    fixed.dx->PollingInterval = 20;
    TSignalIn in4(2, 16, 44100, 4410);
    fixed.PlayToEnd(in4);
    // 8192 frames of 4 bytes stays as configured, because Latency 0 does not resize the buffer.
    EXPECT_EQ(fixed.dx->BufferBytes, 8192u * 4);
    EXPECT_EQ(fixed.dx->PollingInterval, 20u);
}

TEST(Outputs, PlaybackTakesRealTimeAndEndsRightAfterTheLastByte)
{
    // The drain lasts until the last byte is played, not a rounded number of
    // seconds (zero for buffers of half a second or less, which cut off the
    // end of every song), and no longer.
    for (Kind kind : {Kind::DX, Kind::DS}) {
        SCOPED_TRACE(Name(kind));
        Rig rig(kind, 300);
        // Half a second of audio must take at least 480 ms. Less than 0.1 s (17640 bytes) may be
        // captured past its end.
        TSignalIn in(2, 16, 44100, 44100 / 2);
        const auto start = std::chrono::steady_clock::now();
        rig.PlayToEnd(in);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 480ms);
        const qsizetype played = rig.log->Bytes().size();
        EXPECT_GE(played, in.TotalBytes);
        EXPECT_LT(played - in.TotalBytes, 44100 * 4 / 10) << "more than 0.1 s played after the end";
    }
}

TEST(Outputs, ErrorsEndThePlaybackWithOnDone)
{
    struct Case {
        const char* what;
        std::function<void(Rig&, TSignalIn&)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"device past the table", [](Rig& r, TSignalIn&) {
             // A device number equal to the count is one past the last entry.
             if (r.dx)
                 r.dx->DeviceNumber = r.dx->DeviceCount;
             else
                 r.ds->DeviceNumber = r.ds->DeviceCount;
         },
         "Invalid device number"},
        {"device that cannot be created", [](Rig& r, TSignalIn&) {
             auto fail = [](const device::DeviceEntry&, int, std::unique_ptr<device::SoundDevice>&) {
                 return device::DSERR_NODRIVER;
             };
             if (r.dx)
                 r.dx->DeviceOpener = fail;
             else
                 r.ds->DeviceOpener = fail;
         },
         "Failed to create DirectSound device"},
        {"format no device plays", [](Rig&, TSignalIn&) {}, "Failed to create DirectSound buffer88780064"},
        {"source that cannot be opened", [](Rig&, TSignalIn& in) { in.OpenError = "Permission denied"; },
         "Permission denied"},
    };
    for (Kind kind : {Kind::DX, Kind::DS}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << Name(kind) << ": " << c.what);
            Rig rig(kind);
            const bool badFormat = c.message.startsWith("Failed to create DirectSound buffer");
            // The bad-format case asks for 9 channels; the other cases use plain stereo.
            TSignalIn in(badFormat ? 9 : 2, 16, 44100, 4410);
            c.arrange(rig, in);
            rig.PlayToEnd(in);
            EXPECT_EQ(rig.out->ErrorMessage(), c.message);
            EXPECT_EQ(rig.events.Exceptions, 1);
            EXPECT_EQ(rig.events.Done, 1);
            EXPECT_FALSE(rig.out->Playing);
            // After every failure the output must stop playing, report exactly one exception and
            // one OnDone, and close the input's read cycle.
            EXPECT_FALSE(in.Reading) << "the read cycle must be closed";
        }
    }
}

// A real ALSA call that fails (the PCM name is unknown) reaches the error
// message with its name and ALSA's text; on the default entry it is the
// reason logged for falling back to the null device.
TEST(Outputs, FailedAlsaCallIsNamedInTheErrorMessageAndTheLog)
{
    // The expected cause is the ALSA call's name followed by ALSA's text for ENOENT.
    const QString cause = QStringLiteral("snd_pcm_open: ") + QString::fromLocal8Bit(snd_strerror(-ENOENT));
    struct Case {
        int entry;
        QString message;
        const char* kind;
    };
    // Entry 1 fails and reports the cause in the error message. Entry 0 is the default entry: it
    // falls back to the null device with no error, and logs the cause.
    const Case cases[] = {
        {1, "Failed to create DirectSound device (" + cause + ")", ""},
        {0, "", "null"},
    };
    for (Kind kind : {Kind::DX, Kind::DS}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << Name(kind) << ", entry " << c.entry);
            LogCapture log("kivora.audio");
            Rig rig(kind);
            auto& out = rig.dx ? static_cast<TDeviceAudioOut&>(*rig.dx) : static_cast<TDeviceAudioOut&>(*rig.ds);
            // The real opener is used, so snd_pcm_open really fails on the unknown PCM name.
            out.DeviceOpener = device::OpenSoundDevice;
            out.DeviceTable.Entries = {{"kivora-no-such-pcm", "none"}, {"kivora-no-such-pcm", "none"}};
            // The table count and the output's device count are both set, so entries 0 and 1 count
            // as valid numbers.
            out.DeviceTable.Count = out.DeviceCount = 2;
            out.DeviceNumber = c.entry;
            TSignalIn in(2, 16, 44100, 4410);
            rig.PlayToEnd(in);
            EXPECT_EQ(rig.out->ErrorMessage(), c.message);
            EXPECT_EQ(rig.events.Exceptions, c.message.isEmpty() ? 0 : 1);
            // An empty kind means the device kind is not checked.
            if (*c.kind) {
                EXPECT_EQ(out.DeviceKind(), c.kind);
            }
            const QStringList lines = log.Lines();
            EXPECT_TRUE(lines.filter(cause).size() >= 1) << lines.join('\n').toStdString();
            if (c.entry == 0) {
                EXPECT_EQ(lines.filter("null device").size(), 1) << lines.join('\n').toStdString();
            }
        }
    }
}

TEST(Outputs, UnplayableSourceEndsAtOnceWithOnDone)
{
    for (Kind kind : {Kind::DX, Kind::DS}) {
        SCOPED_TRACE(Name(kind));
        Rig rig(kind);
        TSignalIn in(2, 16, 44100, 44100);
        in.Unplayable = true;
        const auto start = std::chrono::steady_clock::now();
        rig.PlayToEnd(in);
        // An unplayable source ends within 300 ms, and only 8-bit silence reaches the device.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
        EXPECT_EQ(rig.events.Done, 1);
        EXPECT_EQ(rig.events.Exceptions, 0);
        for (char c : rig.log->Bytes())
            ASSERT_EQ(std::uint8_t(c), 128); // 8-bit silence only
    }
}

TEST(Outputs, StalledDeviceIsAnOutputError)
{
    for (Kind kind : {Kind::DX, Kind::DS}) {
        SCOPED_TRACE(Name(kind));
        Rig rig(kind);
        TSignalIn in(2, 16, 44100, 44100 * 20);
        rig.out->SetInput(&in);
        rig.out->Run();
        ASSERT_TRUE(PumpUntil([&] { return rig.log->Bytes().size() > 20000; }));
        // Once the capture is frozen, the device stops taking bytes, and within 5 s the output
        // must end with an output error.
        rig.log->Frozen = true;
        ASSERT_TRUE(PumpUntil([&] { return rig.events.Done > 0; }, 5s));
        EXPECT_EQ(rig.out->ErrorMessage(), "Audio output error");
        EXPECT_EQ(rig.events.Exceptions, 1);
    }
}

TEST(Outputs, LateWriterCountsAnUnderrunAndPlaysOn)
{
    for (Kind kind : {Kind::DX, Kind::DS}) {
        SCOPED_TRACE(Name(kind));
        Rig rig(kind);
        TSignalIn in(2, 16, 44100, 44100);
        in.StallAt = 44100; // a quarter of a second in
        // 300 ms is longer than the 100 ms buffer, so the writer falls behind and an underrun must
        // be counted without raising an exception.
        in.StallFor = 300ms;
        rig.PlayToEnd(in);
        EXPECT_GE(rig.events.Underruns, 1);
        EXPECT_EQ(rig.events.Exceptions, 0);
        EXPECT_EQ(rig.events.Done, 1);
        // Every byte still went out, after the silence or repeat of the gap.
        const QByteArray captured = rig.log->Bytes();
        const QByteArray tail = TSignalIn::Expected(4000, in.TotalBytes - 4000);
        // The last 4000 bytes of the signal must still appear somewhere in the capture.
        EXPECT_TRUE(captured.contains(tail));
    }
}

TEST(Outputs, CalibrateRaisesLatencyAfterAnUnderrunAndKeepsIt)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("out.ini");
    {
        Rig rig(Kind::DS);
        rig.ds->Calibrate = true;
        rig.ds->INIFile = ini;
        TSignalIn in(2, 16, 44100, 44100);
        in.StallAt = 44100;
        in.StallFor = 300ms;
        rig.PlayToEnd(in);
        EXPECT_GE(rig.events.Underruns, 1);
        // After the underrun the 100 ms latency is raised to at least 110, in steps of 10. The
        // buffer is created again at the new length.
        EXPECT_GE(rig.ds->Latency(), 110u);
        EXPECT_EQ(rig.ds->Latency() % 10, 0u);
        EXPECT_GE(rig.log->BuffersCreated(), 2) << "the buffer is rebuilt at the new length";
        EXPECT_EQ(rig.events.Done, 1);
    }
    // The settings are read only after the Rig's scope ends, and the saved latency must be at
    // least 110.
    QSettings saved(ini, QSettings::IniFormat);
    EXPECT_GE(saved.value("AudioOutput/Latency").toInt(), 110);
}

TEST(Outputs, PauseHoldsTheDeviceAndResumeContinuesWhereItStopped)
{
    for (Kind kind : {Kind::DX, Kind::DS}) {
        SCOPED_TRACE(Name(kind));
        Rig rig(kind, 300);
        TSignalIn in(2, 16, 44100, 44100 * 2);
        rig.out->SetInput(&in);
        rig.out->Run();
        // 44100 bytes is a quarter of a second played before the pause.
        ASSERT_TRUE(PumpUntil([&] { return rig.log->Bytes().size() > 44100; }));
        rig.out->Pause();
        EXPECT_TRUE(rig.out->PlaybackThread->Paused);
        EXPECT_EQ(in.PauseCalls, 1);
        // The first 30 ms lets the pause settle. The following 200 ms must then add no captured
        // bytes.
        PumpFor(30ms);
        const qsizetype held = rig.log->Bytes().size();
        PumpFor(200ms);
        EXPECT_EQ(rig.log->Bytes().size(), held) << "a paused device plays nothing";
        rig.out->Resume();
        EXPECT_EQ(in.ResumeCalls, 1);
        EXPECT_FALSE(rig.out->PlaybackThread->Paused);
        ASSERT_TRUE(PumpUntil([&] { return rig.events.Done > 0; }));
        // The last bytes of the signal were played.
        EXPECT_TRUE(rig.log->Bytes().contains(TSignalIn::Expected(4000, in.TotalBytes - 4000)));
    }
}

TEST(Outputs, PauseAfterTheInputEndedStillLetsThePlaybackEnd)
{
    // The device plays out what it holds; Resume must release the thread.
    for (Kind kind : {Kind::DX, Kind::DS}) {
        SCOPED_TRACE(Name(kind));
        Rig rig(kind, 300);
        TSignalIn in(2, 16, 44100, 44100 / 5);
        rig.out->SetInput(&in);
        rig.out->Run();
        // The wait lasts until the source has given up all its bytes, so Pause and Resume hit a
        // playback that is only draining the device.
        ASSERT_TRUE(PumpUntil([&] { return in.Exhausted || in.ReadPosition == in.TotalBytes; }));
        PumpFor(20ms);
        rig.out->Pause();
        rig.out->Resume();
        ASSERT_TRUE(PumpUntil([&] { return rig.events.Done > 0; }, 3s));
        EXPECT_FALSE(rig.out->PlaybackThread->Paused);
    }
}

TEST(Outputs, ProgressEventsArriveInOrderOnTheUiThread)
{
    Rig rig(Kind::DX);
    TSignalIn in(2, 16, 44100, 44100 / 2);
    EXPECT_EQ(rig.out->Progress(), 0); // no input
    rig.PlayToEnd(in);
    ASSERT_FALSE(rig.events.Progress.empty());
    EXPECT_TRUE(std::is_sorted(rig.events.Progress.begin(), rig.events.Progress.end()));
    // Reports are in order, end at 100, and number no more than 101, the count of values from 0 to
    // 100.
    EXPECT_EQ(rig.events.Progress.back(), 100);
    EXPECT_LE(rig.events.Progress.size(), 101u);
    EXPECT_EQ(rig.events.OffMainThread, 0);

    TSignalIn live(2, 16, 44100, 0);
    live.Live = true;
    // The log is cleared so the 8000-byte wait measures only the live run, whose progress is -1.
    rig.log->Clear();
    rig.out->SetInput(&live);
    rig.out->Run();
    ASSERT_TRUE(PumpUntil([&] { return rig.log->Bytes().size() > 8000; }));
    EXPECT_EQ(rig.out->Progress(), -1);
    rig.out->Stop(false);
}

TEST(Outputs, VolumeScalesWhatReachesTheDevice)
{
    Rig rig(Kind::DX, 400);
    TSignalIn in(1, 16, 8000, 80000);
    rig.out->SetInput(&in);
    // The volume is set before Run, so the very first bytes are already scaled.
    rig.dx->SetVolume(-600);
    rig.out->Run();
    ASSERT_TRUE(PumpUntil([&] { return rig.log->Bytes().size() > 4000; }));
    rig.out->Stop(false);
    // About half the level (-6 dB) on the way to the device.
    const QByteArray captured = rig.log->Bytes();
    const QByteArray sent = TSignalIn::Expected(4000);
    int close = 0;
    for (int i = 0; i < 4000; i += 2) {
        const auto a = std::int16_t(std::uint8_t(sent[i]) | (std::uint8_t(sent[i + 1]) << 8));
        const auto b = std::int16_t(std::uint8_t(captured[i]) | (std::uint8_t(captured[i + 1]) << 8));
        // Each captured sample must be within 2% of half the sent sample, plus 2. For example,
        // sent 10000 needs 5000 ± 202, and more than 1900 of the 2000 samples must pass.
        close += std::abs(b - a / 2) <= std::abs(a) / 50 + 2;
    }
    EXPECT_GT(close, 1900);
}
