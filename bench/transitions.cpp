// Time to compose one transition frame at progress 50 for every style, on
// 1920 x 1080 and 3840 x 2160 pictures, against a memcpy of one frame of the
// same size measured in the same run (the memory-bandwidth floor).
//   bench_transitions [REPEATS [FIRST LAST]]
#include "photos/transitions/TransitionEffects.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

// Time this thread spent on the CPU: the figure asked for is per frame on one
// core, and these cores are shared with other work that would otherwise land
// in the wall-clock time.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

QImage Photo(int w, int h, unsigned seed)
{
    // Smooth gradients with noise, like a photo: no effect gets a free ride on
    // uniform memory.
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned n = rng() & 0x0f0f0f;
            row[x] = 0xff000000u | ((((x * 255 / w) << 16) | ((y * 255 / h) << 8) | ((x + y) & 0xff)) ^ n);
        }
    }
    return img;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Result {
    double effectMs[2];
    double ratio[2];
};

} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const int first = argc > 3 ? std::clamp(std::atoi(argv[2]), 1, photos::kEffectCount) : 1;
    const int last = argc > 3 ? std::clamp(std::atoi(argv[3]), first, photos::kEffectCount) : photos::kEffectCount;
    const QSize sizes[2] = {{1920, 1080}, {3840, 2160}};
    double memcpyMs[2];
    std::vector<Result> results(photos::kEffectCount + 1);

    for (int s = 0; s < 2; ++s) {
        const int W = sizes[s].width(), H = sizes[s].height();
        const QImage old = Photo(W, H, 1), picture = Photo(W, H, 2);
        QImage screen = old.copy();
        const auto bytes = static_cast<std::size_t>(old.sizeInBytes());
        // Every frame starts with the old image copied into the screen; those
        // copies, spread over the whole run, give the memcpy baseline under the
        // same conditions (other processes share these cores).
        std::vector<double> copies;

        int X = 0, Y = 0;
        photos::ProgressExtents(W, H, 50, X, Y);
        for (int style = first; style <= last; ++style) {
            const photos::TTransitionEffect* effect = photos::TransitionEffect(style);
            std::vector<double> times;
            for (int i = 0; i < repeats; ++i) {
                // The screen holds the old image before every frame, as the
                // control leaves it; only the effect itself is timed.
                const auto c0 = Clock::now();
                std::memcpy(screen.bits(), old.constBits(), bytes);
                const auto t0 = Clock::now();
                copies.push_back(Ms(t0 - c0));
                effect->proc(photos::TEffectArgs{screen, picture, W, H, X, Y, 50});
                times.push_back(Ms(Clock::now() - t0));
            }
            results[style].effectMs[s] = Median(times);
        }
        memcpyMs[s] = Median(copies);
        for (int style = first; style <= last; ++style)
            results[style].ratio[s] = results[style].effectMs[s] / memcpyMs[s];
    }

    std::printf("memcpy of one frame: 1920x1080 %.3f ms, 3840x2160 %.3f ms (medians of the copies made before "
                "every frame); effect times are medians of %d frames; thread CPU time\n\n",
                memcpyMs[0], memcpyMs[1], repeats);
    std::printf("%-4s %-56s %9s %7s %9s %7s\n", "", "style", "1080p ms", "ratio", "2160p ms", "ratio");
    for (int style = first; style <= last; ++style) {
        const Result& r = results[style];
        std::printf("%-4d %-56s %9.3f %7.2f %9.3f %7.2f\n", style, photos::StyleNameOf(style).toUtf8().constData(),
                    r.effectMs[0], r.ratio[0], r.effectMs[1], r.ratio[1]);
    }

    if (first != 1 || last != photos::kEffectCount)
        return 0;
    std::printf("\nper-pixel blends (1080p ratio to memcpy):");
    for (int style : {119, 169, 170, 171, 172})
        std::printf("  %d %s %.2f", style, photos::StyleNameOf(style).toUtf8().constData(), results[style].ratio[0]);
    std::printf("\n");
    for (int s = 0; s < 2; ++s) {
        int within8 = 0;
        double worst = 0;
        for (int style = 1; style <= photos::kEffectCount; ++style) {
            within8 += results[style].ratio[s] <= 8.0;
            worst = std::max(worst, results[style].effectMs[s]);
        }
        std::printf("%dx%d: %d of %d styles (%.0f %%) within 8x memcpy; slowest %.3f ms\n", sizes[s].width(),
                    sizes[s].height(), within8, photos::kEffectCount, 100.0 * within8 / photos::kEffectCount, worst);
    }
    // Region copies: our span clipping against Qt's painter with a clip path,
    // on the union of circles that Circular shred builds at progress 50.
    {
        const int W = 1920, H = 1080, cell = std::min(W, H) / 10 + 1, r = (3 * cell * 50 + 100) / 200;
        const QImage old = Photo(W, H, 1), picture = Photo(W, H, 2);
        QImage screen = old.copy();
        std::vector<double> spans, painter;
        for (int i = 0; i < repeats; ++i) {
            std::memcpy(screen.bits(), old.constBits(), static_cast<std::size_t>(old.sizeInBytes()));
            int X = 0, Y = 0;
            photos::ProgressExtents(W, H, 50, X, Y);
            auto t0 = Clock::now();
            photos::TransitionEffect(153)->proc(photos::TEffectArgs{screen, picture, W, H, X, Y, 50});
            spans.push_back(Ms(Clock::now() - t0));
            std::memcpy(screen.bits(), old.constBits(), static_cast<std::size_t>(old.sizeInBytes()));
            t0 = Clock::now();
            QPainterPath clip;
            for (int y = 0; y < H; y += 2 * cell)
                for (int x = 0; x < W; x += 2 * cell)
                    clip.addEllipse(QPointF(x + cell, y + cell), r, r);
            clip.setFillRule(Qt::WindingFill);
            QPainter p(&screen);
            p.setClipPath(clip);
            p.drawImage(0, 0, picture);
            p.end();
            painter.push_back(Ms(Clock::now() - t0));
        }
        std::printf("\nclipped copy of Circular shred at 1080p: span regions %.3f ms, QPainter clip path %.3f ms\n",
                    Median(spans), Median(painter));
    }

    std::vector<int> order;
    for (int style = 1; style <= photos::kEffectCount; ++style)
        order.push_back(style);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return results[a].effectMs[0] > results[b].effectMs[0]; });
    std::printf("\nslowest ten at 1080p:\n");
    for (int i = 0; i < 10; ++i)
        std::printf("  %3d %-56s %7.3f ms  %5.2fx\n", order[i], photos::StyleNameOf(order[i]).toUtf8().constData(),
                    results[order[i]].effectMs[0], results[order[i]].ratio[0]);
    return 0;
}
