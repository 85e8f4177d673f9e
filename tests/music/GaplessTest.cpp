// Songs that follow each other without a gap, on the main screen through the
// music output into the capture device: one gliding tone cut into songs, so
// that a sample inserted or lost at a join shows as a shift of the wave.
#include "../shell/ShellFixture.h"
#include "FfmpegTool.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/device/AlsaDevice.h"
#include "audio/engine/device/NullDevice.h"
#include "shell/ShellState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Frames = std::vector<std::int16_t>; // interleaved stereo

// A tone gliding from 300 to 1500 Hz, so that no stretch of it looks like a
// shifted other stretch; left and right a quarter turn apart.
Frames GlidingTone(int frames, int rate)
{
    Frames out(std::size_t(frames) * 2);
    const double f0 = 300, f1 = 1500, length = double(frames) / rate;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double phase = 2 * M_PI * (f0 * t + (f1 - f0) * t * t / (2 * length));
        out[std::size_t(i) * 2] = std::int16_t(std::lround(12000 * std::sin(phase)));
        out[std::size_t(i) * 2 + 1] = std::int16_t(std::lround(12000 * std::cos(phase)));
    }
    return out;
}

Frames Slice(const Frames& all, int from, int to)
{
    return Frames(all.begin() + std::ptrdiff_t(from) * 2, all.begin() + std::ptrdiff_t(to) * 2);
}

// Encodes raw frames into a song file of the format ffmpeg's arguments say.
bool WriteSong(const QString& path, const Frames& pcm, int rate, const QStringList& codec)
{
    const QString raw = path + ".raw";
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const qint64 bytes = qint64(pcm.size() * sizeof(std::int16_t));
    if (f.write(reinterpret_cast<const char*>(pcm.data()), bytes) != bytes)
        return false;
    f.close();
    const bool made = RunFfmpegTool(QStringList { "-f", "s16le", "-ar", QString::number(rate), "-ac", "2", "-i", raw }
                                    + codec + QStringList { path });
    QFile::remove(raw);
    return made;
}

Frames ToFrames(const QByteArray& bytes)
{
    Frames out(std::size_t(bytes.size()) / 2);
    std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    return out;
}

// Root of the mean square difference between the capture from frame `at` + d
// and the expected stream from frame `ref`, over `count` frames.
double Difference(const Frames& got, std::ptrdiff_t at, const Frames& want, std::ptrdiff_t ref, int count)
{
    double sum = 0;
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(count) * 2; ++i) {
        const double d = double(got[std::size_t(at * 2 + i)]) - double(want[std::size_t(ref * 2 + i)]);
        sum += d * d;
    }
    return std::sqrt(sum / (2.0 * count));
}

// The shift (−Range..Range) of the capture that matches the expected stream
// best over `count` frames from `ref` (its expected place in the capture:
// ref + start).
int BestShift(const Frames& got, std::ptrdiff_t start, const Frames& want, std::ptrdiff_t ref, int count, int range)
{
    int best = 0;
    double bestDiff = -1;
    for (int d = -range; d <= range; ++d) {
        const std::ptrdiff_t at = start + ref + d;
        if (at < 0 || std::size_t((at + count) * 2) > got.size())
            continue;
        const double diff = Difference(got, at, want, ref, count);
        if (bestDiff < 0 || diff < bestDiff) {
            bestDiff = diff;
            best = d;
        }
    }
    return best;
}

struct GaplessCase {
    const char* what;
    QStringList codec; // ffmpeg's output arguments
    const char* ext;
    int rate;
    int repeatMode;
    // The songs' lengths in frames: the tone is cut into songs this long.
    std::vector<int> lengths;
    bool lossless;
    // Through ALSA, its file plugin writing what the program plays into a
    // raw file, instead of the capture device.
    bool alsa = false;
};

class GaplessTest : public ShellFixture {
protected:
    void TearDown() override
    {
        screen_.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<TfrmKivora> screen_;
};

TEST_F(GaplessTest, SongsJoinWithNothingInsertedOrLost)
{
    // Lengths that are no whole number of hundredths of a second, nor of
    // any codec's frame.
    const std::vector<int> halves { 44100 + 517, 44100 + 714 };
    const QStringList wav { "-c:a", "pcm_s16le", "-f", "wav" };
    const GaplessCase cases[] = {
        { "wav halves", wav, "wav", 44100, 2, halves, true },
        { "flac halves", { "-c:a", "flac", "-f", "flac" }, "flac", 44100, 2, halves, true },
        // libmp3lame writes the LAME header with the encoder's delay and padding.
        { "lame mp3 halves", { "-c:a", "libmp3lame", "-b:a", "256k", "-f", "mp3" }, "mp3", 44100, 2, halves, false },
        // The edit list cuts the encoder's priming at the start and its
        // padding at the end. FFmpeg writes the edit's length in whole
        // milliseconds, so these songs last 1.01 and 1.02 s.
        { "aac m4a halves", { "-c:a", "aac", "-b:a", "256k", "-f", "ipod" }, "m4a", 44100, 2, { 44541, 44982 }, false },
        // Ogg Opus: the pre-skip at the start, the end by the last granule.
        { "opus halves", { "-c:a", "libopus", "-b:a", "256k", "-f", "ogg" }, "opus", 48000, 2, { 48000 + 517, 48000 + 714 }, false },
        { "one wav song repeated", wav, "wav", 44100, 1, { 2 * 44100 + 1231 }, true },
        { "wav halves through alsa", wav, "wav", 44100, 2, halves, true, true },
    };
    for (const GaplessCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int kRate = c.rate;
        int kTone = 0;
        for (int length : c.lengths)
            kTone += length;
        const Frames whole = GlidingTone(kTone, kRate);
        QTemporaryDir dir;
        std::vector<Frames> songs;
        int from = 0;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            songs.push_back(Slice(whole, from, from + c.lengths[i]));
            from += c.lengths[i];
            ASSERT_TRUE(WriteSong(dir.path() + QString("/%1.%2").arg(i + 1).arg(c.ext), songs.back(), kRate, c.codec));
        }

        screen_ = Create([&](TSettings& s) {
            s.AudioFolder.Set(dir.path());
            s.AudioRepeatMode = c.repeatMode;
            s.ShowAlbumArt = 0;
            s.ShowFolderBackground = 0;
            s.BackgroundImageFolder.Set(dir.path());
        });
        auto log = std::make_shared<audio::device::CaptureLog>();
        const QString played = dir.path() + "/played.raw";
        screen_->DXAudioOut1->DeviceOpener = [log, alsa = c.alsa, played](const audio::device::DeviceEntry&, int,
                                                                          std::unique_ptr<audio::device::SoundDevice>& device) {
            if (alsa)
                return audio::device::AlsaDevice::Open("file:FILE=" + played + ",FORMAT=raw", device);
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        // What the device played so far.
        auto capture = [&]() {
            if (!c.alsa)
                return log->Bytes();
            QFile f(played);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // A late playback thread (this machine is shared) makes the device
        // play what the buffer held a lap before; a longer buffer than the
        // screen's tenth of a second keeps that away, and a count tells it.
        screen_->DXAudioOut1->Latency = 300;
        int underruns = 0;
        screen_->DXAudioOut1->OnUnderrun = [&underruns](audio::TComponent*) { ++underruns; };
        // When each song is heard on the screen: the row it shows and how
        // much the device had played by then (frames).
        std::vector<int> rows;
        std::vector<std::int64_t> heardAt;
        const audio::TNotifyEvent heard = screen_->DXAudioOut1->OnNextStarted;
        screen_->DXAudioOut1->OnNextStarted = [&, heard](audio::TComponent* sender) {
            heard(sender);
            rows.push_back(CurrentTrack);
            heardAt.push_back(capture().size() / 4);
        };

        // The stream the device should play: the songs in the order of the
        // repeat mode, back to back; and where each song begins in it.
        Frames expected;
        std::vector<std::int64_t> starts;
        constexpr int kJoins = 4;
        for (int k = 0; k <= kJoins; ++k) {
            const Frames& song = songs[std::size_t(k) % songs.size()];
            starts.push_back(std::int64_t(expected.size() / 2));
            expected.insert(expected.end(), song.begin(), song.end());
        }
        const std::int64_t last = starts.back() + 4096; // into the song after the last join

        screen_->StartMusic();
        QElapsedTimer clock;
        clock.start();
        while (std::int64_t(capture().size() / 4) < last + kRate / 10 && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        screen_->DXAudioOut1->Stop(false);
        const Frames got = ToFrames(capture());
        ASSERT_GE(std::int64_t(got.size() / 2), last + kRate / 10) << "the device did not play long enough";
        SCOPED_TRACE(testing::Message() << underruns << " underruns");
        // (ALSA's file plugin starts its file afresh when the device opens again.)
        if (!c.alsa) {
            EXPECT_EQ(log->BuffersCreated(), 1) << "the device was opened again between songs";
        }

        // The first song begins where the capture matches the tone a little
        // after its start (a lossy codec's first block is rough).
        const int start = kRate / 10 + BestShift(got, kRate / 10, expected, 4096, 4096, kRate / 10);
        // The codecs' own error, small against the tone's amplitude of 12000
        // (silence or a shifted wave differ by about 8500).
        const double allowed = c.lossless ? 0.5 : 1000.0;
        ASSERT_LT(Difference(got, start + 4096, expected, 4096, 4096), allowed) << "start " << start;

        for (int k = 1; k <= kJoins; ++k) {
            SCOPED_TRACE(testing::Message() << "join " << k << " at frame " << starts[std::size_t(k)]);
            const std::int64_t join = starts[std::size_t(k)];
            // Just before and just after the join, the capture sits where the
            // expected stream puts it: a gap or a loss moves what follows.
            EXPECT_EQ(BestShift(got, start, expected, join - 2048, 2048, 1500), 0) << "before";
            EXPECT_EQ(BestShift(got, start, expected, join, 2048, 1500), 0) << "after";
            if (c.lossless) {
                const bool same = std::equal(expected.begin() + (join - 2048) * 2, expected.begin() + (join + 2048) * 2,
                                             got.begin() + (start + join - 2048) * 2);
                EXPECT_TRUE(same) << "the samples across the join differ from the tone";
            } else {
                EXPECT_LT(Difference(got, start + join - 2048, expected, join - 2048, 4096), allowed);
            }
        }
        if (c.lossless) {
            const bool all = std::equal(expected.begin(), expected.begin() + last * 2, got.begin() + start * 2);
            EXPECT_TRUE(all) << "the whole stretch of " << kJoins << " joins differs from the tone";
        }

        // Each song reached the screen once the device played its first
        // sample, not when it was written ahead.
        ASSERT_GE(heardAt.size(), std::size_t(kJoins));
        for (int k = 1; k <= kJoins; ++k) {
            EXPECT_GE(heardAt[std::size_t(k - 1)], start + starts[std::size_t(k)]) << "song " << k << " shown early";
            EXPECT_EQ(rows[std::size_t(k - 1)], c.repeatMode == 1 ? 0 : k % int(songs.size())) << "song " << k;
        }
        screen_.reset();
    }
}

} // namespace

namespace {

TEST_F(GaplessTest, ASongOfAnotherFormatOpensTheDeviceAgainAndTheListGoesOn)
{
    // Row 0 at 44.1 kHz, row 1 at 48 kHz: the device cannot play both.
    QTemporaryDir dir;
    const int rates[] = { 44100, 48000 };
    for (int i = 0; i < 2; ++i) {
        const int frames = rates[i] / 2;
        ASSERT_TRUE(WriteSong(dir.path() + QString("/%1.wav").arg(i + 1), GlidingTone(frames, rates[i]), rates[i],
                              { "-c:a", "pcm_s16le", "-f", "wav" }));
    }
    screen_ = Create([&](TSettings& s) {
        s.AudioFolder.Set(dir.path());
        s.AudioRepeatMode = 2;
        s.ShowAlbumArt = 0;
        s.ShowFolderBackground = 0;
        s.BackgroundImageFolder.Set(dir.path());
    });
    auto log = std::make_shared<audio::device::CaptureLog>();
    std::vector<std::uint32_t> opened; // the rate of every buffer the device made
    screen_->DXAudioOut1->DeviceOpener = [log](const audio::device::DeviceEntry&, int,
                                               std::unique_ptr<audio::device::SoundDevice>& device) {
        device = std::make_unique<audio::device::NullDevice>(log);
        return audio::device::DS_OK;
    };
    int joined = 0;
    const audio::TNotifyEvent heard = screen_->DXAudioOut1->OnNextStarted;
    screen_->DXAudioOut1->OnNextStarted = [&joined, heard](audio::TComponent* sender) {
        heard(sender);
        ++joined;
    };
    std::vector<int> rows;
    screen_->StartMusic();
    QElapsedTimer clock;
    clock.start();
    int lastBuffers = 0;
    while (rows.size() < 4 && clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
        if (log->BuffersCreated() != lastBuffers) {
            lastBuffers = log->BuffersCreated();
            rows.push_back(CurrentTrack);
            opened.push_back(log->Format().SamplesPerSec);
        }
    }
    screen_->DXAudioOut1->Stop(false);
    // Every song opened the device in its own format, in the order of the list.
    EXPECT_EQ(rows, (std::vector<int> { 0, 1, 0, 1 }));
    EXPECT_EQ(opened, (std::vector<std::uint32_t> { 44100, 48000, 44100, 48000 }));
    EXPECT_EQ(joined, 0);
}

} // namespace
