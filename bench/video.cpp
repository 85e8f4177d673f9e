// The video window against libmpv alone, in the same run:
//  1. time from asking for a video to its first frame on screen, with a
//     fresh process each time (libmpv loaded from disk) and again in a
//     process that already played one (the player kept);
//  2. CPU time while a 1080p H.264 video plays.
// The baseline opens the same file with libmpv directly: the null video
// output on the offscreen platform, the render API into an offscreen GL
// framebuffer on a display (xvfb-run). The window picks the same output.
//
//   bench_video [runs]       (QT_QPA_PLATFORM defaults to offscreen)
#include "video/GomX.h"
#include "video/MpvHandles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Sums user and system CPU time of this whole process in seconds, for example 1 s 500000 µs user
// plus 0 s 250000 µs system gives 1.75.
double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Polls the predicate until it holds and then returns true. Between checks it delivers posted
// events, processes events for up to 5 ms and sleeps 1 ms. It returns false once more than
// timeoutMs has passed without success.
bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Posted events, such as queued calls, are delivered before processEvents so that a
        // predicate waiting on them can turn true.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Any platform but offscreen takes the render API path into an FBO; offscreen takes the null video
// output.
bool UseGl() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// libmpv alone: a handle, optionally a render context into an FBO, one file.
class BarePlayer {
public:
    // Order matters here. Options are set between mpv_create and mpv_initialize, and the numeric
    // locale is forced to "C" before the handle is made, as libmpv expects.
    BarePlayer()
    {
        mpvlib::Load();
        std::setlocale(LC_NUMERIC, "C");
        handle_.reset(mpvlib::mpv_create());
        mpvlib::mpv_set_option_string(handle_.get(), "vo", UseGl() ? "libmpv" : "null");
        mpvlib::mpv_set_option_string(handle_.get(), "ao", "pulse,alsa");
        // With no sound server, audio falls back to a null output instead of stopping playback.
        mpvlib::mpv_set_option_string(handle_.get(), "audio-fallback-to-null", "yes");
        mpvlib::mpv_set_option_string(handle_.get(), "keep-open", "yes");
        mpvlib::mpv_initialize(handle_.get());
        // The GL context is made current on the offscreen surface before the FBO and the render
        // context are created, since both need a current context.
        if (UseGl()) {
            gl_.create();
            surface_.create();
            gl_.makeCurrent(&surface_);
            fbo_ = std::make_unique<QOpenGLFramebufferObject>(1920, 1080);
            // GL functions are resolved through whatever context is current when mpv asks, so gl_
            // must be current at every call into the render context.
            mpv_opengl_init_params init { [](void*, const char* name) -> void* {
                                             return reinterpret_cast<void*>(
                                                 QOpenGLContext::currentContext()->getProcAddress(name));
                                         },
                                          nullptr };
            mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL) },
                                          { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init },
                                          { MPV_RENDER_PARAM_INVALID, nullptr } };
            mpv_render_context* rc = nullptr;
            mpvlib::mpv_render_context_create(&rc, handle_.get(), params);
            render_.reset(rc);
            // The callback may come from another thread, so it only bumps an atomic counter; Poll
            // does the actual rendering on this thread.
            mpvlib::mpv_render_context_set_update_callback(
                rc, [](void* self) { static_cast<BarePlayer*>(self)->updates_++; }, this);
        }
    }
    // The render context is freed here, while gl_ still exists and is current. Left to member
    // destruction, render_ would outlive gl_, because members are destroyed in reverse order.
    ~BarePlayer()
    {
        if (render_) {
            gl_.makeCurrent(&surface_);
            render_.reset();
        }
    }

    // The flags are cleared before the command, so no flag left from the previous load counts for
    // this one. path must stay alive while mpv_command reads args.
    void Load(const QString& file)
    {
        const QByteArray path = file.toUtf8();
        const char* args[] = { "loadfile", path.constData(), "replace", nullptr };
        loaded_ = restarted_ = framePainted_ = false;
        mpvlib::mpv_command(handle_.get(), args);
    }
    // Handles what came in; true once the first frame is on the target.
    bool Poll()
    {
        // Drains every queued event without waiting; the loop ends at MPV_EVENT_NONE.
        for (;;) {
            const mpv_event* e = mpvlib::mpv_wait_event(handle_.get(), 0);
            if (e->event_id == MPV_EVENT_NONE)
                break;
            if (e->event_id == MPV_EVENT_FILE_LOADED)
                loaded_ = true;
            if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
                restarted_ = true;
        }
        // exchange(0) consumes all update notifications at once, so several callbacks since the
        // last poll lead to one render.
        if (render_ && updates_.exchange(0) > 0) {
            gl_.makeCurrent(&surface_);
            const bool frame = mpvlib::mpv_render_context_update(render_.get()) & MPV_RENDER_UPDATE_FRAME;
            mpv_opengl_fbo fbo { static_cast<int>(fbo_->handle()), 1920, 1080, 0 };
            mpv_render_param params[] = { { MPV_RENDER_PARAM_OPENGL_FBO, &fbo }, { MPV_RENDER_PARAM_INVALID, nullptr } };
            mpvlib::mpv_render_context_render(render_.get(), params);
            // glFinish blocks until the GPU has drawn into the FBO, so the frame counts as on the
            // target only once it is really there.
            gl_.functions()->glFinish();
            // A new frame counts only after FILE_LOADED for this load.
            if (frame && loaded_)
                framePainted_ = true;
        }
        // Without a render context nothing is drawn here, so PLAYBACK_RESTART stands for the first
        // frame.
        return render_ ? framePainted_ : restarted_;
    }

private:
    video::MpvHandle handle_;
    video::MpvRenderContext render_;
    QOpenGLContext gl_;
    QOffscreenSurface surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    std::atomic<int> updates_ { 0 };
    bool loaded_ = false, restarted_ = false, framePainted_ = false;
};

// Child: milliseconds to the first frame, `repeat` times in this process,
// then (cpuSeconds > 0) the CPU time over that much playback.
int Child(const QString& who, const QString& file, int repeat, double cpuSeconds)
{
    // Results go to stdout as "first <ms>" lines, one per load, and an optional "cpu <cpu seconds>
    // <wall seconds>" line, which RunChild parses.
    std::vector<double> ms;
    double cpu = 0, wall = 0;
    if (who == QLatin1String("bare")) {
        QElapsedTimer clock;
        // The first measurement includes constructing BarePlayer, and with it loading libmpv.
        // Later loads restart the clock just before Load.
        clock.start();
        BarePlayer player;
        for (int i = 0; i < repeat; ++i) {
            if (i > 0)
                clock.restart();
            player.Load(file);
            if (!WaitFor([&] { return player.Poll(); }, 30000))
                return 1;
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        // CPU is measured while the last file keeps playing, with Poll still rendering every
        // update. For example, cpuSeconds 8 waits until 8000 ms have passed; 600000 ms is only a
        // ceiling.
        if (cpuSeconds > 0) {
            const double start = CpuSeconds();
            QElapsedTimer w;
            w.start();
            WaitFor([&] {
                player.Poll();
                return w.elapsed() > cpuSeconds * 1000;
            }, 600000);
            cpu = CpuSeconds() - start;
            // Wall time is printed too, so the parent can turn CPU seconds into cores: 4.0 CPU
            // over 8.0 wall is 0.5.
            wall = w.elapsed() / 1000.0;
        }
    } else {
        TfrmGomX window;
        frmGomX = &window;
        bool first = false;
        // first is set when the window reports its first frame and is reset before each load.
        QObject::connect(window.GomX1, &TGomX::FirstFrameShown, [&] { first = true; });
        QElapsedTimer clock;
        for (int i = 0; i < repeat; ++i) {
            first = false;
            bool measured = false;
            // Scheduled before PlayVideo. The check after PlayVideo requires this callback to have
            // run before PlayVideo returned. It waits for the first frame, records the time,
            // measures CPU on the last repeat only, then presses key 27 on the window.
            QTimer::singleShot(0, &window, [&] {
                if (!WaitFor([&] { return first; }, 30000))
                    std::_Exit(1);
                ms.push_back(clock.nsecsElapsed() / 1e6);
                measured = true;
                if (i + 1 == repeat && cpuSeconds > 0) {
                    const double start = CpuSeconds();
                    QElapsedTimer w;
                    w.start();
                    WaitFor([&] { return w.elapsed() > cpuSeconds * 1000; }, 600000);
                    cpu = CpuSeconds() - start;
                    wall = w.elapsed() / 1000.0;
                }
                window.PressKey(27);
            });
            // The window's time counts from the PlayVideo call, after the window was built and the
            // timer scheduled.
            clock.start();
            PlayVideo(file, 1, QStringLiteral("NanumGothic"));
            if (!measured)
                return 1;
        }
    }
    for (double v : ms)
        std::printf("first %.3f\n", v);
    if (cpuSeconds > 0)
        std::printf("cpu %.4f %.4f\n", cpu, wall);
    // _Exit skips stdio flushing and destructors, so output is flushed by hand first.
    std::fflush(stdout);
    std::_Exit(0);
}

// Per child, the first "first" value lands in cold, later ones in warm, and cpu/wall in cpuShare.
struct Figures {
    std::vector<double> cold, warm, cpuShare;
};

// Re-runs this executable in child mode, with arguments in the order main reads them from argv[2]
// to argv[5]. It fails on a nonzero exit or after 10 minutes.
bool RunChild(const QString& who, const QString& file, int repeat, double cpuSeconds, Figures& out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(),
            { "--child", who, file, QString::number(repeat), QString::number(cpuSeconds) });
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    int n = 0;
    // With repeat 4, one value goes to cold and three to warm. A cpu line with zero wall time is
    // dropped.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "first")
            (n++ == 0 ? out.cold : out.warm).push_back(f.value(1).toDouble());
        else if (f.value(0) == "cpu" && f.value(2).toDouble() > 0)
            out.cpuShare.push_back(f.value(1).toDouble() / f.value(2).toDouble());
    }
    // Succeeds only if the child printed exactly one "first" line per requested load.
    return n == repeat;
}

// Takes the upper middle for even sizes: {1,2,3,4} gives 3. Empty input gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs ffmpeg quietly, overwriting any existing file, and returns the output path. On failure or a
// 10 minute timeout it returns an empty string.
QString Encode(const QString& dir, const QString& name, const QStringList& args)
{
    const QString path = dir + "/" + name;
    QProcess ffmpeg;
    QStringList all { "-v", "error", "-y" };
    all << args << path;
    ffmpeg.start("ffmpeg", all);
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0 ? path : QString();
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode needs all four values after "--child". The child inherits the parent's
    // environment, including the platform chosen below.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0 && argc >= 6) {
        QApplication app(argc, argv);
        return Child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                     std::atof(argv[5]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to 5 runs. A zero, negative or non-numeric argument gives 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString small = Encode(dir.path(), "small.avi",
                                 { "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=5", "-f", "lavfi", "-i",
                                   "sine=duration=5", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest" });
    // The HD clip lasts 12 s, so the 8 s CPU window after the first frame falls within playback.
    const QString hd = Encode(dir.path(), "hd.mkv",
                              { "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=12", "-f", "lavfi", "-i",
                                "sine=duration=12", "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-c:a",
                                "aac", "-shortest" });
    if (small.isEmpty() || hd.isEmpty()) {
        std::fprintf(stderr, "bench_video: the ffmpeg tool could not make the videos\n");
        return 1;
    }
    std::printf("platform %s (%s)\n", qPrintable(QGuiApplication::platformName()),
                UseGl() ? "render API on both sides" : "null video output on both sides");

    Figures ours, bare, oursHd, bareHd;
    // Each run gives each side one cold and three warm first-frame times.
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that both see the same load of the machine.
        if (!RunChild("window", small, 4, 0, ours) || !RunChild("bare", small, 4, 0, bare)) {
            std::fprintf(stderr, "bench_video: a run failed\n");
            return 1;
        }
    }
    const double cpuSeconds = 8;
    // Half as many HD runs, at least one; for example, 5 runs give 2.
    for (int i = 0; i < std::max(1, runs / 2); ++i) {
        if (!RunChild("window", hd, 1, cpuSeconds, oursHd) || !RunChild("bare", hd, 1, cpuSeconds, bareHd)) {
            std::fprintf(stderr, "bench_video: a 1080p run failed\n");
            return 1;
        }
    }
    // The ratio is window over libmpv alone, printed as 0 when the baseline is 0.
    const auto line = [](const char* what, double a, double b, const char* unit) {
        std::printf("%-44s window %8.2f %s   libmpv alone %8.2f %s   ratio %.2fx\n", what, a, unit, b, unit,
                    b > 0 ? a / b : 0);
    };
    line("first frame, fresh process (ms)", Median(ours.cold), Median(bare.cold), "ms");
    line("first frame, player already loaded (ms)", Median(ours.warm), Median(bare.warm), "ms");
    line("first frame of the 1080p H.264 file (ms)", Median(oursHd.cold), Median(bareHd.cold), "ms");
    line("CPU while 1080p H.264 plays (cores)", Median(oursHd.cpuShare), Median(bareHd.cpuShare), "  ");
    return 0;
}
