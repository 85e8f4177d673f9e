// The end of the program: the exit question's "예", a window close and an
// output that will not stop. Each runs inside the application's own event
// loop, whose end (and its status) is what the process then returns.
#include "ShellFixture.h"
#include "SilentWave.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/device/NullDevice.h"
#include "shell/ShellState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include <condition_variable>
#include <mutex>

namespace {

class ExitTest : public ShellFixture {
protected:
    // Runs `start` inside QCoreApplication::exec(); the loop's status, or
    // -1 when nothing ended it within five seconds.
    static int RunApplication(const std::function<void()>& start)
    {
        QTimer begin, guard;
        begin.setSingleShot(true);
        guard.setSingleShot(true);
        QObject::connect(&begin, &QTimer::timeout, start);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        begin.start(0);
        guard.start(5000);
        return QCoreApplication::exec();
    }

    QString WriteSilentWave(int seconds)
    {
        const QString path = dir_.path() + "/quiet.wav";
        EXPECT_TRUE(::WriteSilentWave(path, seconds));
        return path;
    }

    // Music playing into a capture device, and a change not yet saved.
    void PlayMusicWithAChangePending(TfrmKivora& screen)
    {
        log_ = std::make_shared<audio::device::CaptureLog>();
        screen.DXAudioOut1->DeviceOpener = [log = log_](const audio::device::DeviceEntry&, int,
                                                        std::unique_ptr<audio::device::SoundDevice>& device) {
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        screen.WaveIn1->SetFileName(WriteSilentWave(5));
        screen.DXAudioOut1->SetInput(screen.WaveIn1.get());
        screen.DXAudioOut1->Run();
        // Playing means sound has reached the device, not only that the
        // thread was asked to start.
        QElapsedTimer started;
        started.start();
        while (log_->Bytes().isEmpty() && started.elapsed() < 3000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        screen.SetScreenMode(2);
        Settings.AudioRepeatMode = 3;
        Settings.VideoFolder.Set(QStringLiteral("/media/영화"));
    }

    void ExpectEndedCleanly(TfrmKivora& screen, int status)
    {
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(screen.Ending());
        EXPECT_FALSE(screen.OutputStuck());
        EXPECT_FALSE(screen.DXAudioOut1->Playing);
        // The device played something, then nothing more once stopped.
        const qsizetype played = log_->Bytes().size();
        EXPECT_GT(played, 0);
        QThread::msleep(100);
        EXPECT_EQ(log_->Bytes().size(), played);
        const TSettings saved = SavedSettings();
        EXPECT_EQ(saved.AudioRepeatMode, 3);
        EXPECT_EQ(saved.VideoFolder.Get(), QStringLiteral("/media/영화"));
    }

    std::shared_ptr<audio::device::CaptureLog> log_;
};

TEST_F(ExitTest, YesEndsTheLoopWithTheSettingsSavedAndTheMusicStopped)
{
    auto screen = Create();
    PlayMusicWithAChangePending(*screen);
    auto script = Script();
    const int status = RunApplication([&] { script.Run({ Answer(1) }, [&] { screen->ConfirmExit(); }); });
    ExpectEndedCleanly(*screen, status);
    EXPECT_TRUE(script.Unexpected().empty());
}

TEST_F(ExitTest, AWindowCloseEndsTheProgramLikeYesAndTheWindowStaysUntilThen)
{
    auto screen = Create();
    PlayMusicWithAChangePending(*screen);
    bool visibleAtTheEnd = false;
    QObject::connect(screen.get(), &TfrmKivora::EndingProgram, [&] { visibleAtTheEnd = screen->isVisible(); });
    // What the window manager's close button or its Alt+F4 sends.
    const int status = RunApplication([&] { screen->windowHandle()->close(); });
    ExpectEndedCleanly(*screen, status);
    EXPECT_TRUE(visibleAtTheEnd);
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(ExitTest, AnOutputThatDoesNotStopIsLeftBehindInBoundedTime)
{
    auto screen = Create();
    // A device that hangs while it opens, until the test lets it go.
    std::mutex lock;
    std::condition_variable changed;
    bool opening = false, release = false;
    screen->DXAudioOut1->DeviceOpener = [&](const audio::device::DeviceEntry&, int,
                                            std::unique_ptr<audio::device::SoundDevice>& device) {
        std::unique_lock guard(lock);
        opening = true;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
        device = std::make_unique<audio::device::NullDevice>();
        return audio::device::DS_OK;
    };
    screen->WaveIn1->SetFileName(WriteSilentWave(1));
    screen->DXAudioOut1->SetInput(screen->WaveIn1.get());
    screen->DXAudioOut1->Run();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return opening; }));
    }
    Settings.AudioRepeatMode = 1;

    QElapsedTimer clock;
    clock.start();
    const int status = RunApplication([&] { screen->windowHandle()->close(); });
    const qint64 tookMs = clock.elapsed();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(screen->OutputStuck());
    EXPECT_LT(tookMs, 1500);
    EXPECT_EQ(SavedSettings().AudioRepeatMode, 1);

    {
        std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
}

} // namespace
