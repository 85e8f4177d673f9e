#pragma once
#include <QString>

// The lock that keeps a second copy of the program from starting: an
// advisory lock (flock) held on a file of the lock's name in a folder that
// only this user can write. The kernel drops the lock when the process ends
// in any way, so a program that died never blocks a start, and the file's
// contents never matter. The lock is held until this object goes away.
class SingleInstance {
public:
    static constexpr const char* DefaultName = "Kivora201108";

    enum class Outcome {
        Acquired,     // this process holds the lock (also when it already did)
        HeldElsewhere, // another process holds it: the program is running
        Unavailable,  // the lock cannot be had for another reason (see Problem)
    };

    explicit SingleInstance(const QString& name = QString::fromLatin1(DefaultName));
    // Tests put the lock in a folder of their own.
    SingleInstance(const QString& name, const QString& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome Acquire();
    bool Held() const { return fd_ >= 0; }
    // Why the last Acquire gave Unavailable.
    QString Problem() const { return problem_; }
    QString LockPath() const { return path_; }

    // $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may
    // write; else <temp>/kivora-<uid>, created private to this user; else,
    // when that name is taken by someone else, <cache>/kivora in the user's
    // home. Empty when none of them can be had.
    static QString DefaultFolder();

private:
    QString path_;
    QString problem_;
    int fd_ = -1;
};
