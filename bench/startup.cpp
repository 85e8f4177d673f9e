// Time from process start to the first painted main screen, against a bare
// Qt program that shows one full-screen frameless window, measured in the
// same run, alternating, on the same platform plugin.
//
//   bench_startup [runs]     (QT_QPA_PLATFORM defaults to offscreen)
#include "app/Startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Milliseconds from starting the program until it reports its first paint.
double TimeToFirstPaint(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(20000))
            return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    p.waitForFinished(5000);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        StartupHooks hooks;
        hooks.firstPainted = [](TfrmKivora&) {
            std::printf("painted\n");
            std::fflush(stdout);
            std::_Exit(0);
        };
        return RunApplication(argc, argv, hooks);
    }

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());

    std::vector<double> kivora, bare;
    for (int i = 0; i < runs + 1; ++i) {
        const double k = TimeToFirstPaint(QCoreApplication::applicationFilePath(), { "--child" }, env);
        const double b = TimeToFirstPaint(QStringLiteral(BARE_QT_BINARY), {}, env);
        if (k < 0 || b < 0) {
            std::fprintf(stderr, "a program did not report its first paint\n");
            return 1;
        }
        if (i == 0)
            continue; // warm the file cache
        kivora.push_back(k);
        bare.push_back(b);
    }
    const double mk = Median(kivora), mb = Median(bare);
    std::printf("platform %s, %d runs each (medians)\n", qPrintable(env.value("QT_QPA_PLATFORM")), runs);
    std::printf("kivora main screen first painted: %8.1f ms\n", mk);
    std::printf("bare Qt full-screen window:       %8.1f ms\n", mb);
    std::printf("ratio kivora / bare:              %8.2f\n", mk / mb);
    return 0;
}
