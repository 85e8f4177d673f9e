#include "platform/SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString LockName = QStringLiteral("Kivora201108");

// Runs fn in a forked process and returns its exit code (-1 if it crashed).
// fn ends with _exit, so destructors that would release a lock do not run.
int InOtherProcess(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(SingleInstance, SecondProcessIsRefusedWhileTheFirstHoldsTheLock)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(LockName, dir.path());
    ASSERT_TRUE(first->TryAcquire());
    EXPECT_TRUE(first->TryAcquire()) << "asking again keeps the lock";
    EXPECT_TRUE(first->LockPath().endsWith(QStringLiteral("/Kivora201108.lock")));

    EXPECT_EQ(InOtherProcess([&] {
        SingleInstance second(LockName, dir.path());
        return second.TryAcquire() ? 1 : 0;
    }), 0);
    EXPECT_TRUE(first->Held()) << "the refused start leaves the first undisturbed";

    first.reset();
    EXPECT_EQ(InOtherProcess([&] {
        SingleInstance second(LockName, dir.path());
        return second.TryAcquire() ? 0 : 1;
    }), 0) << "once the first is gone, a new start runs";
}

TEST(SingleInstance, LockOfAProcessThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_EQ(InOtherProcess([&] {
        auto* crashed = new SingleInstance(LockName, dir.path()); // never released
        return crashed->TryAcquire() ? 0 : 1;
    }), 0);
    SingleInstance probe(LockName, dir.path());
    ASSERT_TRUE(QFile::exists(probe.LockPath())) << "the dead process left its lock file behind";

    EXPECT_TRUE(probe.TryAcquire());
}

TEST(SingleInstance, DefaultFolderIsPrivate)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = SingleInstance::DefaultFolder();
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);

    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.ownerId(), ::getuid());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
}
