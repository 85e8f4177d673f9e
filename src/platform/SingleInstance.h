#pragma once
#include <QString>

#include <memory>

class QLockFile;

// The lock that keeps a second copy of the program from starting. It is a
// lock file named after the lock in $XDG_RUNTIME_DIR (or in a private folder
// of the temp dir); a lock left behind by a process that died is taken over.
// The lock is held until this object goes away.
class SingleInstance {
public:
    static constexpr const char* DefaultName = "Kivora201108";

    explicit SingleInstance(const QString& name = QString::fromLatin1(DefaultName));
    // Tests put the lock in a folder of their own.
    SingleInstance(const QString& name, const QString& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (also when it already did).
    bool TryAcquire();
    bool Held() const;
    QString LockPath() const { return path_; }

    // $XDG_RUNTIME_DIR when it is set and usable, else <temp>/kivora-<uid>
    // (created private to this user).
    static QString DefaultFolder();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
