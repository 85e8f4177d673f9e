/*
 * Tests SingleInstance with real processes. InOtherProcess forks a child that tries the lock and
 * reports its Outcome as its exit code. The tests cover refusal while the lock is held and release
 * when the holder dies, even if its children live on. They also cover lock files with odd contents
 * or permissions, something other than a file at the lock path, and the choice of a private
 * default folder from the environment. Run as root, GiveAway and the unprivileged flag hand files
 * and children to UnprivilegedId, so permission checks take effect.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = SingleInstance::Outcome;

// Every process in a test uses this one name, so all contend for the same file in the test's
// folder.
const QString LockName = QStringLiteral("Kivora201108");
constexpr uid_t UnprivilegedId = 65534;

// Runs fn in a forked process and returns its exit code (-1 if it crashed).
// fn ends with _exit, so destructors that would release a lock do not run.
// unprivileged: a root test process becomes a plain user first, for whom
// permissions count.
int InOtherProcess(const std::function<int()>& fn, bool unprivileged = false)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0) {
            const gid_t group = UnprivilegedId;
            // Groups are set first, then the group id, then the user id, because after setuid the
            // process can no longer change the others. On failure the child reports 90 instead of
            // an Outcome.
            if (::setgroups(1, &group) != 0 || ::setgid(UnprivilegedId) != 0 || ::setuid(UnprivilegedId) != 0)
                ::_exit(90);
        }
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void GiveAway(const QString& path)
{
    // Only root can change ownership, so for other users the call is skipped and the files stay
    // theirs; the result is ignored.
    if (::geteuid() == 0)
        (void)::chown(QFile::encodeName(path).constData(), UnprivilegedId, UnprivilegedId);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate makes the file hold exactly bytes, even if it already existed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable, while an empty non-null value sets it empty. The
    // destructor restores the saved value, or unsets the variable if it was unset before.
    ScopedEnv(const char* name, const QString& value) : name_(name), saved_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

private:
    const char* name_;
    QByteArray saved_;
};

bool IsPrivateFolderOfMine(const QString& folder)
{
    // lstat does not follow links, so a link to a private folder fails the test. The mode masked
    // with 0077 must be 0, meaning group and others have no rights.
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

} // namespace

TEST(SingleInstance, SecondProcessIsRefusedWhileTheFirstHoldsTheLock)
{
    QTemporaryDir dir;
    // The first holder lives on the heap, so reset() can end it mid-test and free the lock.
    auto first = std::make_unique<SingleInstance>(LockName, dir.path());
    ASSERT_EQ(first->Acquire(), Outcome::Acquired);
    EXPECT_EQ(first->Acquire(), Outcome::Acquired) << "asking again keeps the lock";
    EXPECT_EQ(first->LockPath(), dir.path() + QStringLiteral("/Kivora201108"));

    // The child's Acquire result becomes its exit code, which is compared with the Outcome's
    // integer value.
    EXPECT_EQ(InOtherProcess([&] { return int(SingleInstance(LockName, dir.path()).Acquire()); }),
              int(Outcome::HeldElsewhere));
    EXPECT_TRUE(first->Held()) << "the refused start leaves the first undisturbed";

    first.reset();
    EXPECT_EQ(InOtherProcess([&] { return int(SingleInstance(LockName, dir.path()).Acquire()); }),
              int(Outcome::Acquired))
        << "once the first is gone, a new start runs";
}

TEST(SingleInstance, ALockDiesWithItsProcessAndNotWithItsChildren)
{
    QTemporaryDir dir;
    // The holder starts a program (as a browser would be started) that
    // outlives it, then dies without releasing anything.
    const int rc = InOtherProcess([&] {
        // The holder is leaked and the child ends through _exit, so no destructor releases
        // anything; only the end of the process can.
        auto* crashed = new SingleInstance(LockName, dir.path());
        if (crashed->Acquire() != Outcome::Acquired)
            return 1;
        // After fork the grandchild shares the holder's open descriptors, including the lock's,
        // until it calls exec.
        if (::fork() == 0) {
            // Away from the test's output, which the test runner waits on.
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd <= 2; ++fd)
                ::dup2(null, fd);
            ::execlp("sleep", "sleep", "3", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return 0;
    });
    // 0 means the holder acquired the lock and forked the grandchild.
    ASSERT_EQ(rc, 0);
    SingleInstance next(LockName, dir.path());
    ASSERT_TRUE(QFile::exists(next.LockPath())) << "the dead process left its lock file behind";
    // Until the child has called exec it still shares the lock; give it a
    // moment, well inside the 3 s it lives, which a leaked lock would fill.
    Outcome outcome = next.Acquire();
    // Up to 30 retries 50 ms apart wait at most about 1.5 s, half the grandchild's 3 s. So success
    // here cannot come from the grandchild having already exited.
    for (int i = 0; i < 30 && outcome != Outcome::Acquired; ++i) {
        ::usleep(50'000);
        outcome = next.Acquire();
    }
    EXPECT_EQ(outcome, Outcome::Acquired);
}

TEST(SingleInstance, TheLockFilesContentsNeverMatter)
{
    struct Case {
        const char* name;
        QByteArray content;
        mode_t mode;
    };
    // Each case leaves its own file at the lock path: empty, binary, a foreign-looking lock, or
    // mode 0000. The unprivileged child must still acquire, whatever the file holds or whether it
    // can be read.
    const Case cases[] = {
        { "empty", QByteArray(), 0600 },
        { "garbage", QByteArray("\xFF\x00\x13garbage\n", 11), 0600 },
        { "another host's lock", "4242\nkivora\nsomewhere-else\n", 0644 },
        { "unreadable", "4242\n", 0000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The folder and file go to the unprivileged user, because a file owned by another user is
        // refused, as the next test shows.
        GiveAway(dir.path());
        const QString path = dir.path() + QLatin1Char('/') + LockName;
        WriteFile(path, c.content);
        GiveAway(path);
        ::chmod(QFile::encodeName(path).constData(), c.mode);
        // The true argument makes a root test run the child as UnprivilegedId, for whom mode 0000
        // does block reading.
        EXPECT_EQ(InOtherProcess([&] { return int(SingleInstance(LockName, dir.path()).Acquire()); }, true),
                  int(Outcome::Acquired));
    }
}

TEST(SingleInstance, SomethingElseInThePlaceOfTheLockFileIsReportedPromptly)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Each maker puts a different non-regular object at the lock path: a folder, a fifo, a bound
    // Unix socket, or a symbolic link to /dev/null.
    const Case cases[] = {
        { "folder", [](const QString& p) { QDir().mkdir(p); } },
        { "fifo", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); } },
        { "socket",
          [](const QString& p) {
              const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
              sockaddr_un addr {};
              addr.sun_family = AF_UNIX;
              const QByteArray name = QFile::encodeName(p);
              // The name is cut to leave the last byte of sun_path as the terminating zero that
              // the zeroed struct already holds.
              std::memcpy(addr.sun_path, name.constData(), std::min(sizeof addr.sun_path - 1, size_t(name.size())));
              ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
              ::close(fd);
          } },
        { "link", [](const QString& p) { QFile::link(QStringLiteral("/dev/null"), p); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        c.make(dir.path() + QLatin1Char('/') + LockName);
        SingleInstance instance(LockName, dir.path());
        QElapsedTimer clock;
        clock.start();
        // The 1000 ms limit shows Acquire reports the problem instead of blocking, for example on
        // opening a fifo with no peer.
        EXPECT_EQ(instance.Acquire(), Outcome::Unavailable);
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(instance.Problem().isEmpty());
        EXPECT_FALSE(instance.Held());
    }

    // A file another user made can be held by them to keep us out.
    if (::geteuid() == 0) {
        QTemporaryDir dir;
        const QString path = dir.path() + QLatin1Char('/') + LockName;
        WriteFile(path, {});
        GiveAway(path);
        EXPECT_EQ(SingleInstance(LockName, dir.path()).Acquire(), Outcome::Unavailable);
    }
}

TEST(SingleInstance, DefaultFolderIsAlwaysPrivate)
{
    // Every place the default folder may come from lies under root, and TMPDIR, XDG_CACHE_HOME and
    // XDG_RUNTIME_DIR point there. So the real folders are never touched.
    QTemporaryDir root;
    const QString temp = root.path() + QStringLiteral("/tmp");
    const QString cache = root.path() + QStringLiteral("/cache");
    const QString runtime = root.path() + QStringLiteral("/runtime");
    // usual is kivora-<uid> under TMPDIR; fallback is kivora under the cache home.
    const QString usual = temp + QStringLiteral("/kivora-%1").arg(::getuid());
    const QString fallback = cache + QStringLiteral("/kivora");
    QDir().mkpath(temp);
    ::chmod(QFile::encodeName(temp).constData(), 01777);
    QDir().mkpath(runtime);
    ScopedEnv tmpdir("TMPDIR", temp);
    ScopedEnv cacheHome("XDG_CACHE_HOME", cache);

    struct Case {
        const char* name;
        bool runtimeSet;
        mode_t runtimeMode;
        std::function<void()> prepareUsual;
        QString expected;
    };
    // The cases show the order of preference. The runtime folder is used when set and private.
    // Otherwise the usual name is used, tightened to private if it is looser. The fallback is used
    // when the usual name is a file, a link, or, under root, another user's folder.
    const Case cases[] = {
        { "the runtime folder", true, 0700, [] {}, runtime },
        { "a runtime folder others may write", true, 0777, [] {}, usual },
        { "no runtime folder", false, 0, [] {}, usual },
        { "the usual name, looser than private", false, 0, [&] { QDir().mkdir(usual); ::chmod(QFile::encodeName(usual).constData(), 0755); }, usual },
        { "the usual name taken by a file", false, 0, [&] { WriteFile(usual, "x"); }, fallback },
        { "the usual name a link", false, 0, [&] { QFile::link(runtime, usual); }, fallback },
        { "the usual name another user's folder", false, 0,
          [&] {
              QDir().mkdir(usual);
              GiveAway(usual);
          },
          ::geteuid() == 0 ? fallback : usual },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the file and the folder form of usual, and the fallback, are cleared, so each case
        // starts from nothing.
        QFile::remove(usual);
        QDir(usual).removeRecursively();
        QDir(fallback).removeRecursively();
        c.prepareUsual();
        ::chmod(QFile::encodeName(runtime).constData(), c.runtimeMode ? c.runtimeMode : 0700);
        // A null QString unsets XDG_RUNTIME_DIR for the cases that have no runtime folder.
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtimeSet ? runtime : QString());

        const QString folder = SingleInstance::DefaultFolder();
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(IsPrivateFolderOfMine(folder) || folder == runtime);
        SingleInstance instance(LockName, folder);
        EXPECT_EQ(instance.Acquire(), Outcome::Acquired);
    }
    QFile::remove(usual);
}
