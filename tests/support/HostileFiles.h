#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

// Files that are not what they seem, made by the tests themselves: FIFOs
// that record whether anyone opened them, links to devices, and a way to
// run a call that may hang in open() without hanging the test.
namespace testsupport {

// A FIFO at path (mode 0600); false when it cannot be made.
bool MakeFifo(const QString& path);
// A symbolic link at path pointing at target.
bool MakeLink(const QString& target, const QString& path);

// A FIFO that tells whether anything opened it: the kernel reports every
// open of it (inotify), and a reader still waiting for a writer shows as
// one that a writer can meet. On destruction any reader left waiting is
// let go with an empty stream.
class FifoWitness {
public:
    explicit FifoWitness(const QString& path);
    ~FifoWitness();
    FifoWitness(const FifoWitness&) = delete;
    FifoWitness& operator=(const FifoWitness&) = delete;

    bool Made() const { return made_; }
    const QString& Path() const { return path_; }
    // Whether anything opened it (or waits in open()) since it was made.
    bool Touched();
    // Lets a reader waiting in open() go on, with nothing to read (from any
    // thread).
    void Release();

private:
    QString path_;
    bool made_ = false;
    std::atomic<bool> touched_ { false };
    int watch_ = -1; // inotify descriptor
};

// Lets readers of a FIFO waiting in open() go on, again and again, from a
// thread of its own, starting after a delay: a test of something that
// should never open the FIFO then ends, and fails, instead of hanging.
class FifoReleaser {
public:
    FifoReleaser(FifoWitness& fifo, std::chrono::milliseconds after);
    ~FifoReleaser();
    FifoReleaser(const FifoReleaser&) = delete;
    FifoReleaser& operator=(const FifoReleaser&) = delete;

private:
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

// Runs call on a thread of its own and waits up to limit. A call still
// running then is let go by unblock (called again and again until it
// returns, e.g. FifoWitness::Release) so that the test can go on; the
// result is whether it had returned within the limit.
bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock);

// The resident and peak resident memory of this process, from /proc.
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();
// Starts the peak over from the memory resident now.
bool ResetPeakResident();

} // namespace testsupport
