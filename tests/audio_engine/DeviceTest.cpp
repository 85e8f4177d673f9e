// The looping buffer of the device layer: cursors, lock pieces, the null
// device's clock and its notifications.
#include "audio/engine/device/AlsaDevice.h"
#include "audio/engine/device/NullDevice.h"
#include "audio/engine/device/Volume.h"
#include "audio/engine/device/WaveVolume.h"

#include <gtest/gtest.h>

#include <thread>

using namespace audio::device;
using namespace std::chrono_literals;

namespace {

// The default flags ask for volume and position-notify controls. The format is 2 channels at 44100
// Hz with 16 bits, so a frame is 4 bytes and a length must be a multiple of 4.
BufferDescription Description(std::uint32_t Bytes, std::uint32_t Flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY)
{
    BufferDescription d;
    d.Flags = Flags;
    d.BufferBytes = Bytes;
    d.Format = MakeWaveFormat(2, 44100, 16, false);
    return d;
}

} // namespace

TEST(Device, LockHandsOutTheRegionInOneOrTwoPieces)
{
    NullDevice device;
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device.CreateSoundBuffer(Description(4000), buffer), DS_OK);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    // 1600 bytes from offset 3000 in a 4000-byte ring wrap around. The first piece runs to the end
    // (4000 - 3000 = 1000 bytes), and the second starts at byte 0 with the remaining 600, so p1
    // lies 3000 bytes past p2.
    ASSERT_EQ(buffer->Lock(3000, 1600, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 600u);
    EXPECT_EQ(static_cast<char*>(p1) - static_cast<char*>(p2), 3000);
    buffer->Unlock(p1, n1, p2, n2);
    // A lock of the whole ring fits in one piece, so the second pointer and length come back
    // empty.
    ASSERT_EQ(buffer->Lock(0, 4000, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(n1, 4000u);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(p2, nullptr);
    buffer->Unlock(p1, n1, p2, n2);
    // An offset equal to the size, or a length over it, is refused rather than wrapped.
    EXPECT_EQ(buffer->Lock(4000, 4, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 4004, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
}

TEST(Device, BufferDescriptionsAreChecked)
{
    NullDevice device;
    std::unique_ptr<SoundBuffer> buffer;
    BufferDescription d = Description(4000);
    // 12 bits is not a whole number of bytes, and zero channels has no frame at all; both are
    // format errors.
    d.Format = MakeWaveFormat(2, 44100, 12, false);
    EXPECT_EQ(device.CreateSoundBuffer(d, buffer), DSERR_BADFORMAT);
    d.Format = MakeWaveFormat(0, 44100, 16, false);
    EXPECT_EQ(device.CreateSoundBuffer(d, buffer), DSERR_BADFORMAT);
    // 4002 is not a multiple of the 4-byte frame, and 0 bytes leaves nothing to loop over.
    EXPECT_EQ(device.CreateSoundBuffer(Description(4002), buffer), DSERR_INVALIDPARAM); // not whole frames
    EXPECT_EQ(device.CreateSoundBuffer(Description(0), buffer), DSERR_INVALIDPARAM);
    // Flags 0 asks for no controls, so both the volume call and the notification call report the
    // control as unavailable.
    ASSERT_EQ(device.CreateSoundBuffer(Description(4000, 0), buffer), DS_OK);
    EXPECT_EQ(buffer->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    base::Event e;
    EXPECT_EQ(buffer->SetNotificationPositions({{0, &e}}), DSERR_CONTROLUNAVAIL);
}

// The clock consumes at the sample rate: the play cursor, the write cursor
// leading it, and the notifications all keep real time.
TEST(Device, NullClockPlaysAtTheSampleRateAndNotifies)
{
    auto log = std::make_shared<CaptureLog>();
    NullDevice device(log);
    std::unique_ptr<SoundBuffer> buffer;
    // 17640 bytes is 4410 frames of 4 bytes, which is a tenth of a second at 44100 Hz.
    const std::uint32_t size = 17640; // 0.1 s
    ASSERT_EQ(device.CreateSoundBuffer(Description(size), buffer), DS_OK);
    base::Event atStart(true), atMiddle(true);
    ASSERT_EQ(buffer->SetNotificationPositions({{0, &atStart}, {size / 2, &atMiddle}}), DS_OK);

    // The cursors start at 1 so the checks show that GetCurrentPosition really writes both values.
    std::uint32_t play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u) << "a stopped buffer commits nothing";

    const auto start = std::chrono::steady_clock::now();
    buffer->Play(true);
    // The start notification is expected to be set as soon as Play returns. It is then reset, so
    // the next set can only come from the cursor wrapping after a full lap.
    EXPECT_TRUE(atStart.IsSet()) << "playing from byte 0 reaches byte 0";
    atStart.Reset();
    ASSERT_TRUE(atMiddle.Wait(1s));
    const auto middle = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(atStart.Wait(1s));
    const auto lap = std::chrono::steady_clock::now() - start;
    // The middle position (8820 bytes) is 50 ms in and a lap is 100 ms. The bounds leave 5 ms of
    // slack below and room for a slow scheduler above.
    EXPECT_GE(middle, 45ms);
    EXPECT_GE(lap, 95ms);
    EXPECT_LT(lap, 250ms);

    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play % 4, 0u);
    // The difference is taken modulo the ring so it holds after the write cursor wraps. For
    // example, play 16800 and write 924 give (924 + 17640 - 16800) % 17640 = 1764, which is 441
    // frames or 10 ms.
    EXPECT_EQ((write + size - play) % size, 1764u) << "the write cursor leads by one clock tick";

    std::this_thread::sleep_for(200ms);
    buffer->Stop();
    const auto played = std::chrono::steady_clock::now() - start;
    const double seconds = std::chrono::duration<double>(played).count();
    const double bytes = double(log->Bytes().size());
    // 176400 is 44100 frames of 4 bytes, the bytes one second consumes. The captured bytes over
    // the elapsed time must land within 15% of that rate.
    EXPECT_NEAR(bytes / (seconds * 176400), 1.0, 0.15);

    // A null write-cursor pointer is accepted when only the play cursor is wanted.
    buffer->GetCurrentPosition(&play, nullptr);
    std::this_thread::sleep_for(50ms);
    std::uint32_t still = 0;
    buffer->GetCurrentPosition(&still, nullptr);
    EXPECT_EQ(still, play) << "a stopped buffer stands still";
}

TEST(Device, VolumeScalesEverySampleFormat)
{
    struct Case {
        std::uint32_t bits;
        std::vector<std::uint8_t> in, out;
    };
    // -600 is a gain of 10^-0.3 = 0.50119 (32846/65536); -10000 is silence.
    const Case cases[] = {
        {8, {228, 28, 128}, {178, 77, 128}},                         // +-100 -> 50, -51
        {16, {0x00, 0x40, 0x00, 0xC0}, {0x13, 0x20, 0xEC, 0xDF}},     // +-16384 -> 8211, -8212
        {24, {0x00, 0x00, 0x40}, {0x80, 0x13, 0x20}},                 // 4194304 -> 2102144
        {32, {0x00, 0x00, 0x00, 0x40}, {0x00, 0x80, 0x13, 0x20}},     // 2^30 -> 538148864
    };
    // Each case is scaled at -600, then at 0 dB, then at the minimum, all on the same data. The 0
    // dB pass is therefore compared with the already scaled bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::vector<std::uint8_t> data = c.in;
        ApplyVolume(data.data(), std::uint32_t(data.size()), c.bits, -600);
        EXPECT_EQ(data, c.out);
        ApplyVolume(data.data(), std::uint32_t(data.size()), c.bits, 0);
        EXPECT_EQ(data, c.out) << "0 dB leaves samples alone";
        ApplyVolume(data.data(), std::uint32_t(data.size()), c.bits, DSBVOLUME_MIN);
        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_EQ(data[i], c.bits == 8 ? 128 : 0);
    }
}

// Without a mixer the system volume is a software level the device applies
// per channel (left on even channels, right on odd ones).
TEST(Device, SystemLevelWithoutAMixerScalesEachSide)
{
    // The software path is forced, with left at full level and right at zero. Both settings are
    // put back once playback has stopped.
    ForceSoftwareVolume(true);
    WriteWaveVolume(255, 0);
    auto log = std::make_shared<CaptureLog>();
    NullDevice device(log);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device.CreateSoundBuffer(Description(17640), buffer), DS_OK);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    // Every 16-bit sample of the whole ring, left and right alike, is set to 12000 before play
    // starts.
    ASSERT_EQ(buffer->Lock(0, 17640, &p1, &n1, &p2, &n2), DS_OK);
    auto* samples = static_cast<std::int16_t*>(p1);
    for (std::uint32_t i = 0; i < n1 / 2; ++i)
        samples[i] = 12000;
    buffer->Unlock(p1, n1, p2, n2);
    buffer->Play(true);
    std::this_thread::sleep_for(60ms);
    buffer->Stop();
    WriteWaveVolume(255, 255);
    ForceSoftwareVolume(false);

    const QByteArray played = log->Bytes();
    ASSERT_GE(played.size(), 400);
    const auto* s = reinterpret_cast<const std::int16_t*>(played.constData());
    // The first 100 frames are checked: even indices are left samples and odd indices are right
    // samples.
    for (int i = 0; i < 200; i += 2) {
        EXPECT_EQ(s[i], 12000) << "left at full level";
        EXPECT_EQ(s[i + 1], 0) << "right silenced";
    }

    // One frame of six 16-bit channels takes 12 bytes. A low byte of 0 with a high byte of 0x40 is
    // 16384.
    std::vector<std::uint8_t> six(12, 0);
    for (int c = 0; c < 6; ++c)
        six[2 * c + 1] = 0x40; // 16384 on every channel
    // Even channels get the first level and odd channels the second. 16384 × 0.5 = 8192 gives a
    // high byte of 0x20, and 16384 × 0.25 = 4096 gives 0x10.
    ApplyChannelLevels(six.data(), 12, 16, 6, 0.5f, 0.25f);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(six[2 * c + 1], c % 2 ? 0x10 : 0x20) << "channel " << c;
}

TEST(Device, TableStartsWithTheDefaultDeviceWhichAlwaysOpens)
{
    const DeviceTable table = EnumerateDevices();
    ASSERT_GE(table.Count, 1);
    ASSERT_EQ(int(table.Entries.size()), table.Count);
    EXPECT_LE(table.Count, DeviceTable::MaxEntries);
    EXPECT_EQ(table.Entries[0].Name, "default");
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(OpenSoundDevice(table.Entries[0], 0, device), DS_OK);
    ASSERT_TRUE(device);
    // Where no card opens, the default entry falls back to the null device;
    // any other entry reports the failure.
    std::unique_ptr<SoundDevice> missing;
    // The entry index decides the outcome: index 3 fails with DSERR_NODRIVER, while index 0, the
    // default entry, opens the null device instead.
    EXPECT_EQ(OpenSoundDevice({"no-such-pcm", "none"}, 3, missing), DSERR_NODRIVER);
    std::unique_ptr<SoundDevice> fallback;
    ASSERT_EQ(OpenSoundDevice({"no-such-pcm", "none"}, 0, fallback), DS_OK);
    EXPECT_EQ(fallback->Kind(), "null");
}

// ALSA's own null PCM (no card needed) exercises the feeder thread.
TEST(Device, AlsaFeederMovesThePlayCursor)
{
    std::unique_ptr<SoundDevice> device;
    // The test is skipped rather than failed where ALSA offers no null PCM.
    if (AlsaDevice::Open("null", device) != DS_OK)
        GTEST_SKIP() << "ALSA has no null PCM here";
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(Description(17640), buffer), DS_OK);
    base::Event atStart(true), atMiddle(true);
    // 8820 is half of the 17640-byte ring, so the middle notification comes about 50 ms after
    // Play.
    ASSERT_EQ(buffer->SetNotificationPositions({{0, &atStart}, {8820, &atMiddle}}), DS_OK);
    const auto start = std::chrono::steady_clock::now();
    buffer->Play(true);
    ASSERT_TRUE(atMiddle.Wait(2s));
    // That PCM takes any amount at once; the feeder still keeps real time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    std::uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    // Measured modulo the ring, the bytes committed ahead of the play cursor stay under 8820.
    EXPECT_LT((write + 17640 - play) % 17640, 17640u / 2) << "the card holds less than half the ring";
    buffer->Stop();
}
