// Manual harness: plays a PCM WAV file through the music output (or the
// radio output) on the default sound device, a device of the table, or the
// null device, and reports what happened.
//
//   kivora_play [--null] [--device N] [--radio] [--latency MS] FILE.wav
//   kivora_play --list
#include "audio/engine/AuException.h"
#include "audio/engine/AuFileIn.h"
#include "audio/engine/AuFileStream.h"
#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/device/NullDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace audio;

namespace {

// Byte p[3] is widened before its 24-bit shift so a top byte of 0x80 or more cannot overflow a
// signed int; bytes 44 AC 00 00 give 44100.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Just enough of RIFF/WAVE for the harness: integer PCM, plain or extensible.
// Anything else opens as not playable.
class THarnessWaveIn final : public TAuFileIn {
public:
    // Closing here drops the stream under the same lock as an explicit CloseFile.
    ~THarnessWaveIn() override { CloseFile(); }

    // A second call while the file is open returns early, so the stream is made and parsed once
    // per open. Playable records whether Parse found PCM data.
    void OpenFile() override
    {
        std::lock_guard lock(SourceLock);
        if (OpenCount > 0)
            return;
        stream_ = std::make_unique<TAuFileStream>(FFileName, 0x20);
        Playable = Parse();
        ++OpenCount;
    }
    void CloseFile() override
    {
        std::lock_guard lock(SourceLock);
        stream_.reset();
        OpenCount = 0;
    }
    // On entry Bytes is the caller's capacity. The request is cut to that capacity, to the
    // 16384-byte buffer and to what remains before end_, then rounded down to whole frames. For
    // example, with stereo 16-bit audio (frame 4), a request of 10000 with 6 bytes left reads 4.
    // At the end it yields a null Buffer and 0 Bytes. The max with 1 keeps the modulo defined when
    // channels or bits read as zero.
    void FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes) override
    {
        const std::uint32_t frame = std::max<std::uint32_t>(1, ChannelCount * (SampleBits / 8));
        std::int64_t want = std::min<std::int64_t>({std::int64_t(Bytes), std::int64_t(sizeof buffer_), end_ - stream_->Position()});
        want -= want % frame;
        const std::int64_t got = want > 0 ? stream_->Read(buffer_, want) : 0;
        Buffer = got > 0 ? buffer_ : nullptr;
        Bytes = got > 0 ? static_cast<std::uint32_t>(got - got % frame) : 0;
    }
    // Sample 44100 of stereo 16-bit audio maps to dataOffset_ + 176400. Sample is returned
    // unchanged, and success means only that Seek did not report a negative position.
    bool SeekSample(std::int64_t& Sample) override
    {
        return stream_->Seek(dataOffset_ + Sample * ChannelCount * (SampleBits / 8), base::SeekOrigin::Begin) >= 0;
    }

private:
    // Chunks are walked in file order, at most 64 of them. A data chunk seen before a PCM fmt
    // chunk fails the parse.
    bool Parse()
    {
        std::uint8_t head[12];
        if (!stream_->ReadExact(head, 12) || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
            return false;
        const std::int64_t size = stream_->Size();
        bool haveFormat = false;
        for (int chunks = 0; chunks < 64; ++chunks) {
            std::uint8_t id[8];
            if (!stream_->ReadExact(id, 8))
                return false;
            const std::int64_t length = Le32(id + 4);
            const std::int64_t start = stream_->Position();
            // Lengths outside 16..256 would not fit fmt[256], so such fmt chunks are skipped like
            // unknown ones.
            if (!std::memcmp(id, "fmt ", 4) && length >= 16 && length <= 256) {
                std::uint8_t fmt[256];
                if (!stream_->ReadExact(fmt, length))
                    return false;
                const std::uint16_t tag = Le16(fmt);
                // Tag 1 is plain PCM. The extensible tag is accepted only when its chunk holds at
                // least 40 bytes and the two bytes at offset 24 equal 1.
                const bool pcm = tag == 1 || (tag == 0xFFFE && length >= 40 && Le16(fmt + 24) == 1);
                ChannelCount = Le16(fmt + 2);
                Rate = Le32(fmt + 4);
                SampleBits = Le16(fmt + 14);
                // A later fmt chunk that is not PCM clears an earlier acceptance.
                haveFormat = pcm;
            } else if (!std::memcmp(id, "data", 4)) {
                if (!haveFormat)
                    return false;
                dataOffset_ = start;
                // A declared data length running past the file is cut to the file size, so reads
                // stop at the real end.
                end_ = std::min(size, start + length);
                TotalBytes = end_ - start;
                return true;
            }
            // Chunk bodies are padded to even lengths; a 5-byte chunk is followed by the next
            // header at start + 6.
            if (stream_->Seek(start + length + (length & 1), base::SeekOrigin::Begin) < 0)
                return false;
        }
        return false;
    }

    std::unique_ptr<TAuFileStream> stream_;
    std::int64_t dataOffset_ = 0;
    std::int64_t end_ = 0;
    std::uint8_t buffer_[16384];
};

// With useNull, every device the output opens becomes a NullDevice reported as DS_OK, while
// DeviceNumber still picks the table entry.
template <class Output>
void Configure(Output& out, bool useNull, int device)
{
    out.DeviceNumber = device;
    if (useNull)
        out.DeviceOpener = [](const device::DeviceEntry&, int, std::unique_ptr<device::SoundDevice>& d) {
            d = std::make_unique<device::NullDevice>();
            return device::DS_OK;
        };
}

int Usage()
{
    std::fprintf(stderr, "usage: kivora_play [--null] [--device N] [--radio] [--latency MS] FILE.wav\n"
                         "       kivora_play --list\n");
    // Exit status 2 separates usage errors from playback failures (1).
    return 2;
}

} // namespace

// --list exits as soon as it is met. Any unknown option, an option missing its value, or a second
// file name ends with usage.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool useNull = false, radio = false;
    int device = 0;
    std::uint32_t latency = 100;
    QString file;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--list") {
            const device::DeviceTable table = device::EnumerateDevices();
            for (int n = 0; n < table.Count; ++n)
                std::printf("%2d  %-24s %s\n", n, qPrintable(table.Entries[n].Name), qPrintable(table.Entries[n].Description));
            return 0;
        }
        if (a == "--null")
            useNull = true;
        else if (a == "--radio")
            radio = true;
        else if (a == "--device" && i + 1 < args.size())
            device = args[++i].toInt();
        else if (a == "--latency" && i + 1 < args.size())
            latency = args[++i].toUInt();
        else if (!a.startsWith("--") && file.isEmpty())
            file = a;
        else
            return Usage();
    }
    if (file.isEmpty())
        return Usage();

    THarnessWaveIn input;
    input.SetFileName(file);
    // Reading the format opens and parses the file, and an unreadable file surfaces here as
    // EAuException.
    try {
        std::printf("%s: %u Hz, %u channels, %u bits, %d s\n", qPrintable(file), input.SampleRate(), input.Channels(),
                    input.BitsPerSample(), input.TotalTime());
    } catch (const EAuException& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), e.what());
        return 1;
    }

    std::unique_ptr<TAuOutput> output;
    // The radio output takes latency through SetLatency, the music output through its Latency
    // field.
    if (radio) {
        auto ds = std::make_unique<TDSAudioOut>();
        Configure(*ds, useNull, device);
        ds->SetLatency(latency);
        ds->OnUnderrun = [](TComponent*) { std::printf("underrun\n"); };
        output = std::move(ds);
    } else {
        auto dx = std::make_unique<TDXAudioOut>();
        Configure(*dx, useNull, device);
        dx->Latency = latency;
        dx->OnUnderrun = [](TComponent*) { std::printf("underrun\n"); };
        output = std::move(dx);
    }
    TAuOutput& out = *output;
    QElapsedTimer clock;
    // These handlers capture out, clock and app by reference, which stays valid because all three
    // outlive app.exec.
    out.OnProgress = [&](TComponent*) {
        std::printf("\r%3d %%", out.LastProgress.load());
        std::fflush(stdout);
    };
    out.OnThreadException = [&](TComponent*) { std::printf("\nerror: %s\n", qPrintable(out.ErrorMessage())); };
    // Quitting the event loop here is what lets app.exec return.
    out.OnDone = [&](TComponent*) {
        std::printf("\ndone after %.2f s\n", clock.elapsed() / 1000.0);
        app.quit();
    };
    out.SetInput(&input);
    clock.start();
    try {
        out.Run();
    } catch (const EAuException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The device kind is printed only for the music output, 200 ms after playback begins.
    QTimer::singleShot(200, [&] {
        if (auto* dx = dynamic_cast<TDXAudioOut*>(&out))
            std::printf("device: %s\n", qPrintable(dx->DeviceKind()));
    });
    app.exec();
    // Any error message left on the output turns into exit status 1.
    return out.ErrorMessage().isEmpty() ? 0 : 1;
}
