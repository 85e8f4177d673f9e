// The inputs played into the capture device, files by the music output and
// streams by the radio output: what reaches the device is what the decoders
// produced, and every kind of end (natural, damaged file, broken stream)
// fires OnDone.
#include "DecoderFixtures.h"
#include "LocalHttpServer.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/Synchronize.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/device/NullDevice.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace audio;
using namespace fixtures;
using namespace std::chrono_literals;

// An output whose device opens are redirected to NullDevice instances that record every byte into
// a shared CaptureLog. It also counts the OnDone and OnUnderrun callbacks.
template <class Output>
struct Captured {
    Output Out;
    // The same log is handed to every device the opener creates, so Log->Bytes() shows everything
    // any of them received.
    std::shared_ptr<device::CaptureLog> Log = std::make_shared<device::CaptureLog>();
    std::atomic<int> Done {0};
    std::atomic<int> Underruns {0};

    Captured()
    {
        // Replaces real device opening: each open builds a NullDevice and reports DS_OK.
        Out.DeviceOpener = [log = Log](const device::DeviceEntry&, int, std::unique_ptr<device::SoundDevice>& d) {
            d = std::make_unique<device::NullDevice>(log);
            return device::DS_OK;
        };
        // The callbacks capture `this`, so they stay valid only while this Captured object lives.
        Out.OnDone = [this](TComponent*) { ++Done; };
        Out.OnUnderrun = [this](TComponent*) { ++Underruns; };
    }
    // True once OnDone has fired at least once within the timeout.
    bool WaitDone(std::chrono::milliseconds timeout) { return WaitServicing([this] { return Done > 0; }, timeout); }
};

// The captured bytes hold silence around the played data.
bool Contains(const QByteArray& captured, const QByteArray& played)
{
    // An empty `played` is rejected, since an empty array would be found inside any capture.
    return !played.isEmpty() && captured.contains(played);
}

TEST(Playback, WaveAndMp3FilesReachTheDeviceWhole)
{
    struct Row {
        const char* What;
        QString Path;
        bool Mp3;
    };
    // Each fixture is encoded on the spot. A failed ffmpeg run leaves an empty path.
    const Row rows[] = {
        {"ima wave", Encode("play_ima.wav", 2, 22050, 0.6, {"-c:a", "adpcm_ima_wav"}), false},
        {"ms wave", Encode("play_ms.wav", 1, 22050, 0.6, {"-c:a", "adpcm_ms"}), false},
        {"mp3", Encode("play.mp3", 2, 44100, 0.6, {"-c:a", "libmp3lame"}), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        std::unique_ptr<TAuFileIn> in;
        if (r.Mp3)
            in = std::make_unique<TMP3In>();
        else
            in = std::make_unique<TWaveIn>();
        in->SetFileName(r.Path);
        // The input is read once through ReadAll for the expected bytes. The same object is then
        // played again through the output.
        const QByteArray decoded = ReadAll(*in);
        Captured<TDXAudioOut> c;
        // A buffer longer than the file: a busy machine cannot make the device
        // run dry in the middle and play silence between the pieces.
        c.Out.Latency = 1000;
        c.Out.SetInput(in.get());
        c.Out.Run();
        ASSERT_TRUE(c.WaitDone(10s));
        EXPECT_EQ(c.Done, 1);
        EXPECT_TRUE(Contains(c.Log->Bytes(), decoded)) << "underruns: " << c.Underruns;
        // Unhooks the input from the output before both go out of scope at the end of the
        // iteration.
        c.Out.SetInput(nullptr);
    }
}

TEST(Playback, DamagedWavePlaysAsSilenceOfLengthZero)
{
    const QString path = TempPath("damaged.wav");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A format chunk with a block align of zero and a data chunk of 512 'x' bytes: the header
    // cannot describe any playable block.
    f.write(RiffWave({{"fmt ", FormatChunk(17, 1, 8000, 0, 4, Le16(505))}, {"fact", Le32(100)}, {"data", QByteArray(512, 'x')}}));
    f.close();
    TWaveIn in;
    in.SetFileName(path);
    Captured<TDXAudioOut> c;
    c.Out.SetInput(&in);
    const auto started = std::chrono::steady_clock::now();
    c.Out.Run();
    ASSERT_TRUE(c.WaitDone(5s));
    // Ending must be quick, not wait out a buffer's worth of playing time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
    const QByteArray captured = c.Log->Bytes();
    // Not one raw data byte may reach the device.
    EXPECT_EQ(captured.count('x'), 0);
    c.Out.SetInput(nullptr);
}

TEST(Playback, EndlessStreamPlaysAndABrokenOneEndsWithOnDone)
{
    // No ID3 tag and no Xing header, so copies played back to back form one continuous stream.
    QFile mp3(Encode("radio.mp3", 2, 44100, 1.0, {"-c:a", "libmp3lame", "-id3v2_version", "0", "-write_xing", "0"}));
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    const QByteArray bytes = mp3.readAll();
    ASSERT_FALSE(bytes.startsWith("ID3"));
    testsupport::LocalHttpServer server;
    server.Route("/live", [&bytes](const testsupport::HttpRequest&, testsupport::HttpResponder& out) {
        if (!out.Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n"))
            return;
        // Sends up to 60 copies, stopping early when the server is stopping or a write fails.
        for (int i = 0; i < 60 && !out.Stopping(); ++i)
            if (!out.Write(bytes))
                return;
    });
    server.Route("/broken", [&bytes](const testsupport::HttpRequest&, testsupport::HttpResponder& out) {
        // Half the file, then the handler returns and the stream just ends.
        out.Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + bytes.left(bytes.size() / 2));
    });

    TWMStreamedIn live;
    live.SetBufferingTime(1);
    live.MaxWaitMilliseconds = 3000;
    live.SetFileName(server.Url("/live"));
    // The radio output, as the radio plays streams.
    Captured<TDSAudioOut> c;
    c.Out.SetInput(&live);
    c.Out.Run();
    // Two seconds of the endless stream, then stop: the device got real audio.
    EXPECT_FALSE(c.WaitDone(2500ms));
    c.Out.Stop(false);
    EXPECT_EQ(c.Done, 0);
    const QByteArray captured = c.Log->Bytes();
    // More than one second of 16-bit stereo at 44100 Hz, which is 176400 bytes.
    EXPECT_GT(captured.size(), 44100 * 4);
    const auto* s = reinterpret_cast<const std::int16_t*>(captured.constData());
    int loud = 0;
    for (qsizetype i = 0; i < captured.size() / 2; ++i)
        loud += std::abs(s[i]) > 4000;
    EXPECT_GT(loud, 44100);

    TWMStreamedIn broken;
    broken.SetBufferingTime(1);
    broken.MaxWaitMilliseconds = 3000;
    broken.SetFileName(server.Url("/broken"));
    // The same output is reused after Stop with a new input, so Done counts from 0 again for the
    // broken stream.
    c.Out.SetInput(&broken);
    c.Out.Run();
    EXPECT_TRUE(c.WaitDone(5s));
    EXPECT_EQ(c.Done, 1);
    c.Out.SetInput(nullptr);
}

} // namespace
