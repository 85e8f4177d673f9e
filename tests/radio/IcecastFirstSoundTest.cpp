// How soon a real Icecast station sounds: from the channel's choice to its
// first audible bytes at the sound device, with and without Icecast's burst.
#include "IcecastStation.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/engine/device/NullDevice.h"
#include "audio/radio/RadioTuner.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool Audible(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        if (std::abs(s[i]) > 2000)
            return true;
    return false;
}

// Milliseconds from the start of the connection to the first audible byte
// at the device, the radio's form values; -1 when nothing was heard in 10 s.
qint64 FirstSoundMs(const QString& url)
{
    audio::TWMStreamedIn in;
    in.Loop = true;
    in.SetBufferingTime(4);
    in.EnableHTTP = in.EnableTCP = in.EnableUDP = true;
    audio::TDSAudioOut out;
    auto log = std::make_shared<audio::device::CaptureLog>();
    out.DeviceOpener = [log](const audio::device::DeviceEntry&, int, std::unique_ptr<audio::device::SoundDevice>& d) {
        d = std::make_unique<audio::device::NullDevice>(log);
        return audio::device::DS_OK;
    };
    out.SetInput(&in);
    out.SetLatency(100);
    QElapsedTimer clock;
    clock.start();
    if (!audio::radio::TuneStreamInput(in, url))
        return -1;
    out.Run();
    while (!Audible(log->Bytes()) && clock.elapsed() < 10000)
        QThread::msleep(5);
    const qint64 ms = Audible(log->Bytes()) ? clock.elapsed() : -1;
    out.StopWithin(std::chrono::milliseconds(2000));
    out.SetInput(nullptr);
    return ms;
}

TEST(IcecastRadio, SoundWithinASecondWithAndWithoutTheBurst)
{
    IcecastStation station;
    ASSERT_TRUE(station.Start()) << station.Error().toStdString();
    // The station has a second of audio for its burst; the buffer of four
    // seconds used to hold the sound back until it was full.
    QThread::msleep(1000);
    for (const char* mount : { "/live", "/noburst" }) {
        SCOPED_TRACE(mount);
        const qint64 ms = FirstSoundMs(station.Url(mount));
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 1000);
    }
}

} // namespace
