// The program as it starts for users, with music playing into a capture
// device and a settings change not yet saved once its main screen is up.
// It reports on standard error whether the music output had stopped when
// the event loop ended, for the tests that stop it from outside.
//
//   kivora_exit_probe WAVE_FILE [--hanging-device]
#include "app/Startup.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/device/NullDevice.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

void HangForever()
{
    static std::mutex lock;
    static std::condition_variable never;
    std::unique_lock guard(lock);
    never.wait(guard, [] { return false; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QString wave = QString::fromLocal8Bit(argv[1]);
    const bool hanging = argc > 2 && std::strcmp(argv[2], "--hanging-device") == 0;
    auto log = std::make_shared<audio::device::CaptureLog>();
    StartupHooks hooks;
    hooks.firstPainted = [&](TfrmKivora& main) {
        main.DXAudioOut1->DeviceOpener = [log, hanging](const audio::device::DeviceEntry&, int,
                                                        std::unique_ptr<audio::device::SoundDevice>& device) {
            if (hanging)
                HangForever();
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        main.WaveIn1->SetFileName(wave);
        main.DXAudioOut1->SetInput(main.WaveIn1.get());
        main.DXAudioOut1->Run();
        main.SetScreenMode(2);
        Settings.AudioRepeatMode = 3;
        Settings.AudioFolder.Set(QString::fromUtf8("/media/노래"));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&main, log] {
            const qsizetype played = log->Bytes().size();
            QThread::msleep(60);
            const bool stopped = !main.DXAudioOut1->Playing && log->Bytes().size() == played;
            std::fprintf(stderr, "probe: played %lld bytes; stopped before the end: %s\n",
                         static_cast<long long>(played), stopped ? "yes" : "no");
        });
        std::fprintf(stderr, "probe: playing\n");
    };
    return RunApplication(argc, argv, hooks);
}
