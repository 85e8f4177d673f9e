// Album art lookup: our ID3v2 reader (ReadFromStream, then GetPicture("*"))
// against TagLib reading title, artist and the front cover of the same MP3,
// an ID3v2.3 tag holding a 300 KB JPEG. Prints the time ratio ours / TagLib.
#include "base/Stream.h"
#include "tags/ID3v2Tag.h"

#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <map>
#include <random>

namespace {

// Writes the four bytes most significant first by filling from index 3 down and shifting v right
// by 8 each step, so 0x00012345 becomes 00 01 23 45. ID3v2.3 frame sizes are plain 32-bit values,
// unlike the 7-bit tag size in the header.
QByteArray BigEndian32(std::uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xFF);
    return out;
}

// An ID3v2.3 frame: the four-character id, the size of the data alone (the 10-byte frame header
// not counted), two zero flag bytes, then the data.
QByteArray Frame23(const QByteArray& id, const QByteArray& data)
{
    return id + BigEndian32(static_cast<std::uint32_t>(data.size())) + QByteArray(2, '\0') + data;
}

// A real JPEG of noisy gradients, about targetBytes large.
QByteArray MakeJpeg(qsizetype targetBytes)
{
    // The fixed seed gives the same picture, and so the same JPEG, on every run.
    std::mt19937 random(7);
    QImage image(900, 900, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x + int(random() % 64)) & 255, (y + int(random() % 64)) & 255, ((x ^ y) + int(random() % 32)) & 255);
    }
    QByteArray best;
    // Tries qualities 95, 90, … 5 and keeps the first encoding no larger than targetBytes. If none
    // fits, best holds the quality-5 encoding, which may exceed the target. If saving fails, best
    // stays empty.
    for (int quality = 95; quality >= 5; quality -= 5) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        best = jpeg;
        if (jpeg.size() <= targetBytes)
            break;
    }
    return best;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QByteArray cover;

    Fixture()
    {
        cover = MakeJpeg(300 * 1024);
        if (cover.isEmpty()) {
            std::fprintf(stderr, "no JPEG writer available\n");
            std::exit(1);
        }
        QByteArray body;
        // Each text frame's data begins with its text-encoding byte.
        body += Frame23("TIT2", QByteArray("\x03", 1) + "Spring Day Goes By");
        body += Frame23("TPE1", QByteArray("\x03", 1) + "Kim Yoon-ah");
        body += Frame23("TALB", QByteArray("\x03", 1) + "Shadow of Your Smile");
        // The APIC data is encoding 0, "image/jpeg" with its terminator, picture type 3 (the front
        // cover TagLibCover looks for), an empty description ended by one zero byte, then the
        // JPEG. That makes 1 + 10 + 1 + 1 + 1 = 14 header bytes.
        body += Frame23("APIC", QByteArray("\x00image/jpeg\x00\x03\x00", 14) + cover);
        // The zero padding after the frames is counted in the tag size.
        body += QByteArray(1024, '\0');
        QByteArray size(4, '\0');
        // The tag size is synchsafe: 7 bits per byte, most significant first. For example, 300
        // bytes is 2 × 128 + 44, written as 00 00 02 2C.
        for (int i = 3, v = int(body.size()); i >= 0; --i, v >>= 7)
            size[i] = char(v & 0x7F);
        // Audio after the tag: 2,000 copies of one 417-byte frame that holds a three-byte header
        // and a zero payload.
        QByteArray mpegFrame(417, '\0');
        mpegFrame[0] = '\xFF';
        mpegFrame[1] = '\xFB';
        mpegFrame[2] = '\x90';
        const QByteArray file = QByteArray("ID3\x03\x00\x00", 6) + size + body + mpegFrame.repeated(2000);
        path = dir.filePath("cover.mp3");
        base::FileStream out(path, base::FileStream::Mode::Create);
        out.Write(file.constData(), file.size());
    }
};

// Set by main before any reader or benchmark runs; OursCover and TagLibCover both read
// fixture->path.
Fixture* fixture = nullptr;

QByteArray OursCover()
{
    tags::TID3v2Tag tag;
    {
        base::FileStream file(fixture->path, base::FileStream::Mode::Read);
        if (tag.ReadFromStream(file) != tags::TagOk)
            return {};
    }
    base::MemoryStream picture;
    QByteArray mime;
    tag.GetPicture(picture, QStringLiteral("*"), mime);
    return picture.Data();
}

struct TagLibResult {
    TagLib::String title, artist;
    TagLib::ByteVector cover;
};

TagLibResult TagLibCover()
{
    TagLibResult result;
    // False tells TagLib not to read audio properties, so only the tag is parsed.
    TagLib::MPEG::File file(fixture->path.toLocal8Bit().constData(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    if (!tag)
        return result;
    result.title = tag->title();
    result.artist = tag->artist();
    // Takes the first APIC frame of type FrontCover. If there is none, cover stays empty.
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture && picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
            result.cover = picture->picture();
            break;
        }
    }
    return result;
}

void BM_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray cover = OursCover();
        // DoNotOptimize keeps the result alive so the read cannot be dropped as unused.
        benchmark::DoNotOptimize(cover.data());
    }
}

void BM_TagLib(benchmark::State& state)
{
    for (auto _ : state) {
        TagLibResult result = TagLibCover();
        benchmark::DoNotOptimize(result.cover.data());
    }
}

// Medians of several runs: the machine is shared, single runs wander.
BENCHMARK(BM_Ours)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
// Each benchmark runs seven repetitions of at least 0.5 s. Only aggregates such as the median are
// reported.
BENCHMARK(BM_TagLib)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the median real and CPU times per function name, in microseconds as set on the
    // benchmarks, then lets the console reporter print as usual.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            realTimes[name] = run.GetAdjustedRealTime();
            cpuTimes[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realTimes;
    std::map<std::string, double> cpuTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Fixture setup;
    fixture = &setup;

    // Both must really find the same cover before their times mean anything.
    const QByteArray ours = OursCover();
    const TagLibResult theirs = TagLibCover();
    // A TagLib ByteVector must be copied into a QByteArray before it can be compared with the
    // cover.
    if (ours != setup.cover ||
        QByteArray(theirs.cover.data(), static_cast<qsizetype>(theirs.cover.size())) != setup.cover ||
        theirs.title.isEmpty()) {
        std::fprintf(stderr, "readers disagree on the cover\n");
        return 1;
    }
    std::printf("cover: %lld bytes JPEG, file: %lld bytes\n", static_cast<long long>(setup.cover.size()),
                static_cast<long long>(QFileInfo(setup.path).size()));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // operator[] yields 0 for a benchmark that did not run, for example one excluded by a filter
    // flag. The positivity test then skips the ratio.
    const auto print = [](const char* what, std::map<std::string, double>& times) {
        const double oursUs = times["BM_Ours"];
        const double taglibUs = times["BM_TagLib"];
        if (oursUs > 0 && taglibUs > 0)
            std::printf("ratio ours/TagLib (%s, median) = %.3f (%.1f us vs %.1f us)\n", what, oursUs / taglibUs, oursUs, taglibUs);
    };
    print("wall time", reporter.realTimes);
    print("CPU time", reporter.cpuTimes);
    return 0;
}
