// Stops from the system: the program started as users start it, then ended
// by a signal, as a shutdown, a closed session or Ctrl+C end it.
#include "SilentWave.h"
#include "settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

struct StopSignal {
    int number;
    const char* name;
};
constexpr StopSignal StopSignals[] = { { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" }, { SIGHUP, "SIGHUP" } };

// A system stop kills after its grace period; the program must be gone before.
constexpr int EndWithinMs = 2000;

class StopSignalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    void TearDown() override
    {
        for (QProcess* p : started_) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    // Copies a program into a folder of its own (its settings live beside
    // it) and starts it offscreen; returns once `ready` was said, with
    // everything said so far in said_.
    QProcess* Start(const QString& program, const QStringList& args, const QByteArray& ready,
                    const std::function<void()>& prepare = {})
    {
        folder_ = std::make_unique<QTemporaryDir>();
        if (prepare)
            prepare();
        const QString binary = folder_->path() + "/kivora";
        EXPECT_TRUE(QFile::copy(program, binary));
        QFile::setPermissions(binary, QFile::permissions(binary) | QFile::ExeUser);
        auto* p = new QProcess;
        started_.push_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", folder_->path());
        env.insert("QT_LOGGING_RULES", "kivora.app.info=true");
        p->setProcessEnvironment(env);
        p->setReadChannel(QProcess::StandardError);
        p->start(binary, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        said_.clear();
        QElapsedTimer clock;
        clock.start();
        while (!said_.contains(ready) && clock.elapsed() < 15000 && p->state() == QProcess::Running) {
            p->waitForReadyRead(100);
            said_ += p->readAllStandardError();
        }
        EXPECT_TRUE(said_.contains(ready)) << said_.constData();
        return p;
    }

    QString SettingsPath() const { return folder_->path() + "/Kivora.ini"; }

    TSettings Saved() const
    {
        TSettings record {};
        QFile f(SettingsPath());
        if (f.open(QIODevice::ReadOnly) && f.size() == qint64(sizeof record))
            f.read(reinterpret_cast<char*>(&record), sizeof record);
        return record;
    }

    // Sends the signal; the milliseconds until the process ended, -1 when
    // it had not ended within five seconds.
    qint64 Stop(QProcess* p, int signal)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(p->processId()), signal);
        const bool ended = p->waitForFinished(5000);
        const qint64 ms = clock.elapsed();
        said_ += p->readAllStandardError();
        return ended ? ms : -1;
    }

    QString Wave()
    {
        const QString path = dir_.path() + "/song.wav";
        if (!QFile::exists(path)) {
            EXPECT_TRUE(WriteSilentWave(path, 20));
        }
        return path;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::vector<QProcess*> started_;
    QByteArray said_;
};

TEST_F(StopSignalTest, TheProgramEndsWithStatusZeroAndWritesItsSettings)
{
    for (const StopSignal& s : StopSignals) {
        SCOPED_TRACE(s.name);
        QProcess* p = Start(QStringLiteral(KIVORA_BINARY), {}, "main screen shown");
        QFile settings(SettingsPath());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray loaded = settings.readAll();
        settings.close();
        ASSERT_EQ(loaded.size(), 1732);
        // Gone now: only the end can bring it back.
        ASSERT_TRUE(QFile::remove(SettingsPath()));

        const qint64 ms = Stop(p, s.number);
        ASSERT_GE(ms, 0) << said_.constData();
        EXPECT_LT(ms, EndWithinMs);
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        QFile written(SettingsPath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << said_.constData();
        EXPECT_EQ(written.readAll(), loaded);
    }
}

TEST_F(StopSignalTest, AnOpenDialogDoesNotHoldTheEnd)
{
    // Settings that cannot be kept: a message says so at start and waits
    // for the user, in a modal loop of its own.
    QProcess* p = Start(QStringLiteral(KIVORA_BINARY), {}, "main screen shown", [this] {
        ASSERT_TRUE(QDir().mkpath(SettingsPath()));
    });
    QThread::msleep(300);
    ASSERT_EQ(p->state(), QProcess::Running);
    const qint64 ms = Stop(p, SIGTERM);
    ASSERT_GE(ms, 0) << said_.constData();
    EXPECT_LT(ms, EndWithinMs);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_FALSE(said_.contains("took too long")) << said_.constData();
}

TEST_F(StopSignalTest, ASaveThatFailsIsLoggedAndTheEndGoesOn)
{
    QProcess* p = Start(QStringLiteral(KIVORA_BINARY), {}, "main screen shown");
    ASSERT_TRUE(QFile::setPermissions(SettingsPath(), QFile::ReadOwner));
    const qint64 ms = Stop(p, SIGTERM);
    ASSERT_GE(ms, 0) << said_.constData();
    EXPECT_LT(ms, EndWithinMs);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(said_.contains("settings not saved")) << said_.constData();
}

TEST_F(StopSignalTest, APendingChangeIsSavedAndTheMusicStopsBeforeTheEnd)
{
    for (const StopSignal& s : StopSignals) {
        SCOPED_TRACE(s.name);
        QProcess* p = Start(QStringLiteral(KIVORA_EXIT_PROBE), { Wave() }, "probe: playing");
        QThread::msleep(200);
        const qint64 ms = Stop(p, s.number);
        ASSERT_GE(ms, 0) << said_.constData();
        EXPECT_LT(ms, EndWithinMs);
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        EXPECT_TRUE(said_.contains("stopped before the end: yes")) << said_.constData();
        EXPECT_FALSE(said_.contains("played 0 bytes")) << said_.constData();
        const TSettings saved = Saved();
        EXPECT_EQ(saved.AudioRepeatMode, 3);
        EXPECT_EQ(saved.AudioFolder.Get(), QString::fromUtf8("/media/노래"));
    }
}

TEST_F(StopSignalTest, AnOutputThatHangsDoesNotHoldTheEndBeyondItsBound)
{
    QProcess* p = Start(QStringLiteral(KIVORA_EXIT_PROBE), { Wave(), "--hanging-device" }, "probe: playing");
    const qint64 ms = Stop(p, SIGTERM);
    ASSERT_GE(ms, 0) << said_.constData();
    EXPECT_LT(ms, EndWithinMs);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(said_.contains("music output did not stop within")) << said_.constData();
    EXPECT_EQ(Saved().AudioRepeatMode, 3);
}

TEST_F(StopSignalTest, ASecondSignalEndsAtOnce)
{
    QProcess* p = Start(QStringLiteral(KIVORA_EXIT_PROBE), { Wave(), "--hanging-device" }, "probe: playing");
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p->processId()), SIGTERM);
    // The first is being served: it waits for the hanging output.
    while (!said_.contains("stop signal") && clock.elapsed() < 2000) {
        p->waitForReadyRead(20);
        said_ += p->readAllStandardError();
    }
    ASSERT_TRUE(said_.contains("stop signal")) << said_.constData();
    const qint64 ms = Stop(p, SIGINT);
    ASSERT_GE(ms, 0);
    // Well before the output's own bound would have let the first one go on.
    EXPECT_LT(clock.elapsed(), 500) << said_.constData();
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(said_.contains("did not stop within")) << said_.constData();
}

} // namespace
