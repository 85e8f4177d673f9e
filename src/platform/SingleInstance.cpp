#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only this user can write, so nobody else can plant or remove the lock.
bool PrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 0077) == 0;
}

} // namespace

QString SingleInstance::DefaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/kivora-%1").arg(::getuid());
    return PrivateFolder(own) ? own : QDir::tempPath();
}

SingleInstance::SingleInstance(const QString& name)
    : SingleInstance(name, DefaultFolder())
{
}

SingleInstance::SingleInstance(const QString& name, const QString& folder)
    : path_(folder + QLatin1Char('/') + name + QStringLiteral(".lock"))
    , lock_(std::make_unique<QLockFile>(path_))
{
    // Never stale by age: the program runs for weeks. A lock whose owner
    // process is gone is still taken over.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire()
{
    return lock_->isLocked() || lock_->tryLock(0);
}

bool SingleInstance::Held() const { return lock_->isLocked(); }
