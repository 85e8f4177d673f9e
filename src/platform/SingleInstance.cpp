#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcPlatform, "kivora.platform", QtWarningMsg)

// A folder owned by this user that nobody else may write, so nobody else can
// plant a lock file there and hold it. tighten: the folder is ours to set to
// 0700 when it is looser.
bool PrivateFolder(const QString& folder, bool tighten)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const mode_t loose = tighten ? 0077 : 0022;
    if ((st.st_mode & loose) != 0 && (!tighten || ::chmod(path.constData(), 0700) != 0))
        return false;
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

bool MakePrivateFolder(const QString& folder)
{
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return PrivateFolder(folder, true);
}

QString CacheHome()
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.startsWith(QLatin1Char('/')))
        return cache;
    const QString home = qEnvironmentVariable("HOME");
    return home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache") : QString();
}

int OpenLockFile(const QByteArray& path)
{
    // Non-blocking and without following links: whatever was put there since
    // the look before must not hang the start.
    return ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QString SingleInstance::DefaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && PrivateFolder(runtime, false))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/kivora-%1").arg(::getuid());
    if (MakePrivateFolder(own))
        return own;
    // Someone else took that name; the user's own cache folder cannot be taken.
    const QString cache = CacheHome();
    if (!cache.isEmpty() && QDir().mkpath(cache) && MakePrivateFolder(cache + QStringLiteral("/kivora")))
        return cache + QStringLiteral("/kivora");
    return {};
}

SingleInstance::SingleInstance(const QString& name)
    : SingleInstance(name, DefaultFolder())
{
}

SingleInstance::SingleInstance(const QString& name, const QString& folder)
    : path_(folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name)
{
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

SingleInstance::Outcome SingleInstance::Acquire()
{
    if (fd_ >= 0)
        return Outcome::Acquired;
    problem_.clear();
    const auto unavailable = [this](const QString& why) {
        problem_ = why;
        qCWarning(lcPlatform).noquote() << "cannot take the single-instance lock" << path_ << "(" + why + ");"
                                        << "another copy of the program may start beside this one";
        return Outcome::Unavailable;
    };
    if (path_.isEmpty())
        return unavailable(QStringLiteral("no private folder for it"));

    const QByteArray path = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return unavailable(QStringLiteral("not a plain file"));
    int fd = OpenLockFile(path);
    if (fd < 0 && errno == EACCES && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid()) {
        // Our own file with its permissions taken away; its contents do not
        // matter, so it may as well be opened again.
        ::chmod(path.constData(), 0600);
        fd = OpenLockFile(path);
    }
    if (fd < 0)
        return unavailable(ErrnoText(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        // Another user's file could be held by them to keep this user out.
        return unavailable(QStringLiteral("the file belongs to another user"));
    }

    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return Outcome::Acquired;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return Outcome::HeldElsewhere;
    return unavailable(ErrnoText(error));
}
