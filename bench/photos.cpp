// The photo viewer on a 1920 x 1080 monitor over a folder of 6000 x 4000
// JPEGs, with figures measured in the same run:
//  1. Time from Next photo to the first transition frame, without the
//     look-ahead (the photo is decoded then) and with it (decoded ahead),
//     against turbojpeg decoding the same file at the same DCT scale.
//  2. Frames drawn during a whole transition against the frames due at
//     Delay 20 ms from its first frame to its last, for a few styles.
//  3. The rise of the process's peak memory while the folder shows, against
//     the size of one full-size 24-megapixel bitmap.
//  4. Time from Next photo to the first frame over a folder of 4000 x 3000
//     HEIC photos (made with heif-enc), without the look-ahead, against
//     libheif's heif_decode_image of the same file alone.
//
//   bench_photos [ROUNDS]          (offscreen unless QT_QPA_PLATFORM is set)
#include "../tools/synthetic_photo.h"
#include "base/Random.h"
#include "photos/loading/JpegDecoder.h"
#include "photos/loading/PhotoDecoder.h"
#include "photos/touch_ImageView.h"
#include "photos/transitions/TransitionEffects.h"
#include "photos/transitions/TransitionView.h"
#include "platform/VirtualKeys.h"

#include <libheif/heif.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr QSize kPhotoSize(6000, 4000);
constexpr int kPhotos = 4;
constexpr QSize kHeicSize(4000, 3000);
constexpr int kHeicPhotos = 3;

void UseOffscreenMonitor(const QString& folder)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = folder + QStringLiteral("/offscreen-1920x1080.json");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"screens":[{"name":"TV","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
}

// Time this thread spent on the CPU, in milliseconds.
double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Time all threads of the process spent on the CPU: libheif decodes on
// threads of its own.
double ProcessCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Timing {
    double wall = 0, cpu = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Peak resident memory of this process in kB; ResetPeak starts it afresh.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The baseline: turbojpeg's whole decode of the file at the given scale.
Timing TurboJpeg(const QByteArray& jpeg, int scaleNum)
{
    tjhandle handle = tjInitDecompress();
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    tjDecompressHeader3(handle, data, static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling, &colourspace);
    const tjscalingfactor factor { scaleNum, 8 };
    const int sw = TJSCALED(w, factor), sh = TJSCALED(h, factor);
    std::vector<unsigned char> out(std::size_t(sw) * std::size_t(sh) * 4);
    QElapsedTimer clock;
    clock.start();
    const double cpu = ThreadCpuMs();
    tjDecompress2(handle, data, static_cast<unsigned long>(jpeg.size()), out.data(), sw, 0, sh, TJPF_BGRX, 0);
    const Timing t { clock.nsecsElapsed() / 1e6, ThreadCpuMs() - cpu };
    tjDestroy(handle);
    return t;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The baseline for HEIC: libheif's decode of the primary picture to
// interleaved RGBA, the file already read and parsed; zero when it failed.
Timing LibheifDecode(const QByteArray& heic)
{
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    Timing t;
    if (heif_context_read_from_memory_without_copy(context, heic.constData(), std::size_t(heic.size()), nullptr).code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = ProcessCpuMs();
        if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            == heif_error_Ok)
            t = { clock.nsecsElapsed() / 1e6, ProcessCpuMs() - cpu };
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return t;
}

bool MakeHeic(const QImage& picture, const QString& path)
{
    const QString png = path + QStringLiteral(".png");
    if (!picture.save(png, "PNG"))
        return false;
    QProcess tool;
    tool.start(QStringLiteral("heif-enc"), { QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"), path, png });
    const bool made = tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    QFile::remove(png);
    return made;
}

void ConfigureViewer(const QString& folder)
{
    ImageViewer = {};
    ImageViewer.ViewPath = folder;
    ImageViewer.ViewMode = 2;
    ImageViewer.FontName = QStringLiteral("NanumGothic");
    ImageViewer.FontSize = 30;
    ImageViewer.FontColor = 0xffffff;
    ImageViewer.Alpha = 255;
    ImageViewer.PhotoInterval = 5;
    ImageViewer.PhotoRepeatMode = 2;
    ImageViewer.PhotoSlideEffect = 0;
    ImageViewer.MonitorLeft = 1;
}

// Our decoder alone: the file read, decoded and brought to the viewer's size.
Timing OwnDecode(const QString& path, const photos::PhotoRequest& request)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu = ProcessCpuMs();
    const photos::DecodedPhoto photo = photos::DecodePhotoFile(path, request);
    const Timing t { clock.nsecsElapsed() / 1e6, ProcessCpuMs() - cpu };
    return photo.image.isNull() ? Timing {} : t;
}

// 4. Next photo to the first frame over the HEIC folder, the look-ahead
// emptied each time, paired with libheif's decode of the same photo and with
// our decoder alone. In repeat mode 2 the next photo's look-ahead starts
// beside the first frame, as on the sofa; in mode 0, which shows the same
// photo again and looks nowhere ahead, the first frame has the machine alone.
void MeasureHeic(const QString& folder, int repeatMode, int rounds, std::vector<Timing>& baseline,
                 std::vector<Timing>& decoder, std::vector<Timing>& ours)
{
    TfrmTouchImageViewer viewer;
    ConfigureViewer(folder);
    ImageViewer.PhotoRepeatMode = repeatMode;
    photos::TTransitionView& view = *viewer.TransitionView1;
    QElapsedTimer clock;
    double startCpu = 0;
    bool first = true;
    Timing firstFrame;
    view.OnProgress = [&](QObject*) {
        if (first)
            firstFrame = { clock.nsecsElapsed() / 1e6, ProcessCpuMs() - startCpu };
        first = false;
    };
    bool started = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (started || !viewer.isVisible() || view.Busy())
            return;
        started = true;
        viewer.Timer1->stop();
        for (int r = 0; r < rounds; ++r) {
            const int coming = repeatMode == 2 ? photos::NextInOrder(PhotoIndex, PhotoLast) : PhotoIndex;
            const QString path = PhotoList[std::size_t(coming)].FullPath;
            viewer.LookAhead().WaitIdle();
            baseline.push_back(LibheifDecode(ReadFile(path)));
            decoder.push_back(OwnDecode(path, viewer.Request()));
            viewer.LookAhead().Clear();
            first = true;
            clock.start();
            startCpu = ProcessCpuMs();
            viewer.NextPhoto();
            ours.push_back(firstFrame);
        }
        viewer.PressKey(vk::Escape);
    });
    poll.start();
    viewer.hide();
    viewer.SetAlphaBlend(0);
    viewer.ShowModal();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 4;
    QTemporaryDir folder;
    UseOffscreenMonitor(folder.path());
    QApplication app(argc, argv);

    std::printf("Making %d photos of %d x %d...\n", kPhotos, kPhotoSize.width(), kPhotoSize.height());
    std::fflush(stdout);
    const QString photoDir = folder.path() + QStringLiteral("/photos");
    QDir().mkpath(photoDir);
    for (int i = 0; i < kPhotos; ++i)
        SyntheticPhoto(kPhotoSize, i).save(photoDir + QStringLiteral("/%1.jpg").arg(i), "JPEG", 92);

    TfrmTouchImageViewer viewer;
    ConfigureViewer(photoDir);

    photos::TTransitionView& view = *viewer.TransitionView1;
    // Time of the first frame after Next photo, and the frames of the transition.
    QElapsedTimer clock;
    double startCpu = 0;
    Timing firstFrame;
    double lastFrameMs = 0;
    int frames = 0;
    view.OnProgress = [&](QObject*) {
        if (frames++ == 0)
            firstFrame = { clock.nsecsElapsed() / 1e6, ThreadCpuMs() - startCpu };
        lastFrameMs = clock.nsecsElapsed() / 1e6;
    };
    const auto next = [&] {
        frames = 0;
        clock.start();
        startCpu = ThreadCpuMs();
        viewer.NextPhoto();
        return clock.nsecsElapsed() / 1e6;
    };

    long peakRiseKb = 0;
    std::vector<Timing> baseline, cold, warm;
    struct Pace {
        int style;
        double ms;  // first frame to last
        int drawn;
    };
    std::vector<Pace> paces;
    int scaleNum = 8;

    const auto run = [&] {
        // Photos change only when asked here.
        viewer.Timer1->stop();
        const QSize box = viewer.Request().box;
        scaleNum = photos::JpegScaleNumerator(kPhotoSize, box);

        // 3. Memory: two rounds through the folder with the look-ahead at work.
        viewer.LookAhead().WaitIdle();
        ResetPeak();
        const long before = PeakKb();
        for (int i = 0; i < 2 * kPhotos; ++i)
            next();
        viewer.LookAhead().WaitIdle();
        peakRiseKb = PeakKb() - before;

        // 1. Next photo to the first frame, each file against its baseline.
        for (int r = 0; r < rounds; ++r) {
            const int coming = photos::NextInOrder(PhotoIndex, PhotoLast);
            const QByteArray jpeg = ReadFile(PhotoList[std::size_t(coming)].FullPath);
            baseline.push_back(TurboJpeg(jpeg, scaleNum));
            viewer.LookAhead().Clear();
            next();
            cold.push_back(firstFrame);
            viewer.LookAhead().WaitIdle();
            next();
            warm.push_back(firstFrame);
            const QByteArray jpeg2 = ReadFile(PhotoList[std::size_t(PhotoIndex)].FullPath);
            baseline.push_back(TurboJpeg(jpeg2, scaleNum));
        }

        // 2. Whole transitions at Delay 20.
        ImageViewer.PhotoSlideEffect = -1;
        for (const int style : { 119, 169, 129, 84, 1, 168 }) {
            viewer.LookAhead().WaitIdle();
            for (std::uint32_t seed = 1;; ++seed) {
                base::SetRandSeed(seed);
                if (base::Random(175) == style) {
                    base::SetRandSeed(seed);
                    break;
                }
            }
            next();
            paces.push_back({ view.Style(), lastFrameMs - firstFrame.wall, frames });
        }
        viewer.PressKey(vk::Escape);
    };

    bool started = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (started || !viewer.isVisible() || view.Busy())
            return;
        started = true;
        run();
    });
    poll.start();
    viewer.hide();
    viewer.SetAlphaBlend(0);
    viewer.ShowModal();

    const auto wall = [](const std::vector<Timing>& v) {
        std::vector<double> ms;
        for (const Timing& t : v)
            ms.push_back(t.wall);
        return Median(ms);
    };
    const auto cpu = [](const std::vector<Timing>& v) {
        std::vector<double> ms;
        for (const Timing& t : v)
            ms.push_back(t.cpu);
        return Median(ms);
    };
    std::printf("\nNext photo to first transition frame, %dx%d JPEG on %dx%d, DCT scale %d/8 (medians of %d;\n"
                "CPU: time of the UI thread, while a second thread may shrink rows):\n",
                kPhotoSize.width(), kPhotoSize.height(), viewer.Request().box.width(), viewer.Request().box.height(),
                scaleNum, rounds);
    const double bw = wall(baseline), bc = cpu(baseline);
    std::printf("  turbojpeg decode alone   wall %7.1f ms            CPU %7.1f ms\n", bw, bc);
    std::printf("  without look-ahead       wall %7.1f ms  ratio %.2f  CPU %7.1f ms  ratio %.2f\n", wall(cold),
                wall(cold) / bw, cpu(cold), cpu(cold) / bc);
    std::printf("  with look-ahead          wall %7.1f ms  ratio %.2f  CPU %7.1f ms  ratio %.2f\n", wall(warm),
                wall(warm) / bw, cpu(warm), cpu(warm) / bc);
    std::printf("\nWhole transitions at 1920x1080, Delay 20 ms, Step 8 (frames due: one at the first frame and\n"
                "one every 20 ms until the last):\n");
    for (const Pace& p : paces) {
        const double due = p.ms / 20.0 + 1;
        std::printf("  style %3d %-34s %6.0f ms  drawn %2d  due %5.1f  ratio %.2f\n", p.style,
                    qPrintable(QStringLiteral("\"%1\"").arg(photos::StyleNameOf(p.style))), p.ms, p.drawn,
                    due, p.drawn / due);
    }
    const double full = double(kPhotoSize.width()) * kPhotoSize.height() * 4 / 1024;
    std::printf("\nPeak memory rise over %d photos: %.1f MB; one full-size bitmap %.1f MB; ratio %.2f\n",
                2 * kPhotos, peakRiseKb / 1024.0, full / 1024, peakRiseKb / full);

    std::printf("\nMaking %d HEIC photos of %d x %d...\n", kHeicPhotos, kHeicSize.width(), kHeicSize.height());
    std::fflush(stdout);
    const QString heicDir = folder.path() + QStringLiteral("/heic");
    QDir().mkpath(heicDir);
    for (int i = 0; i < kHeicPhotos; ++i)
        if (!MakeHeic(SyntheticPhoto(kHeicSize, i), heicDir + QStringLiteral("/%1.heic").arg(i))) {
            std::printf("heif-enc could not make the HEIC photos\n");
            return 1;
        }
    std::vector<Timing> heifBaseline, heifDecoder, heifOurs, alone;
    MeasureHeic(heicDir, 2, rounds, heifBaseline, heifDecoder, heifOurs);
    std::vector<Timing> aloneBaseline, aloneDecoder;
    MeasureHeic(heicDir, 0, rounds, aloneBaseline, aloneDecoder, alone);
    heifBaseline.insert(heifBaseline.end(), aloneBaseline.begin(), aloneBaseline.end());
    heifDecoder.insert(heifDecoder.end(), aloneDecoder.begin(), aloneDecoder.end());
    const double hw = wall(heifBaseline), hc = cpu(heifBaseline);
    std::printf("\nNext photo to first transition frame, %dx%d HEIC, no look-ahead (medians of %d, the decoders'\n"
                "of %d; CPU: all threads of the process):\n",
                kHeicSize.width(), kHeicSize.height(), rounds, 2 * rounds);
    std::printf("  heif_decode_image alone  wall %7.1f ms            CPU %7.1f ms\n", hw, hc);
    const auto row = [&](const char* what, const std::vector<Timing>& v) {
        std::printf("  %-24s wall %7.1f ms  ratio %.2f  CPU %7.1f ms  ratio %.2f\n", what, wall(v), wall(v) / hw, cpu(v),
                    cpu(v) / hc);
    };
    row("our decoder alone", heifDecoder);
    row("viewer, next looked at", heifOurs);
    row("viewer, nothing beside", alone);
    return 0;
}
