/*
 * Implements the test helpers for FIFOs, links, time-bounded calls and process memory on Linux.
 * FifoWitness makes a FIFO and watches it for opens and reads with a non-blocking inotify
 * descriptor. Touched drains those events and also tries a non-blocking write open, which succeeds
 * only while a reader waits in open(); Release does the same open to let such a reader through.
 * FifoReleaser calls Release from its own thread, and ReturnsWithin takes such a call as the
 * unblock step for a call still stuck after its limit.
 */
#include "HostileFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

bool MakeLink(const QString& target, const QString& path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

FifoWitness::FifoWitness(const QString& path) : path_(path)
{
    made_ = MakeFifo(path);
    if (!made_)
        return;
    // If the watch cannot be added, the descriptor is closed and watch_ stays -1, so Touched
    // relies on the open test alone.
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && ::inotify_add_watch(watch_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
}

FifoWitness::~FifoWitness()
{
    // Releases first, so that a reader still blocked in open() returns before the descriptor is
    // closed.
    Release();
    if (watch_ >= 0)
        ::close(watch_);
}

bool FifoWitness::Touched()
{
    if (watch_ >= 0) {
        alignas(inotify_event) char events[4096];
        // The read is non-blocking, so the loop ends once the queued events are drained; any event
        // at all counts as touched.
        while (::read(watch_, events, sizeof events) > 0)
            touched_ = true;
    }
    // A reader waiting in open() has not been reported yet; a writer that
    // does not wait meets it (and lets it go: it then reads an empty stream).
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With no reader waiting, a non-blocking write open fails, and touched_ keeps its earlier
    // value.
    if (fd >= 0) {
        touched_ = true;
        ::close(fd);
    }
    return touched_;
}

void FifoWitness::Release()
{
    if (!made_)
        return;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        touched_ = true;
        ::close(fd);
    }
}

FifoReleaser::FifoReleaser(FifoWitness& fifo, std::chrono::milliseconds after)
    : thread_([this, &fifo, after] {
          const auto start = std::chrono::steady_clock::now();
          while (!stop_) {
              // Once the delay has passed, releases again every 20 ms until the destructor sets
              // stop_.
              if (std::chrono::steady_clock::now() - start >= after)
                  fifo.Release();
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
      })
{
}

FifoReleaser::~FifoReleaser()
{
    stop_ = true;
    thread_.join();
}

bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock)
{
    std::mutex lock;
    std::condition_variable changed;
    bool returned = false;
    std::thread runner([&] {
        call();
        std::lock_guard guard(lock);
        returned = true;
        changed.notify_all();
    });
    std::unique_lock guard(lock);
    // inTime reflects only this first wait; the loop below keeps unblocking every 50 ms so that
    // the runner can still be joined after the limit has passed.
    const bool inTime = changed.wait_for(guard, limit, [&] { return returned; });
    while (!returned) {
        guard.unlock();
        if (unblock)
            unblock();
        guard.lock();
        changed.wait_for(guard, std::chrono::milliseconds(50), [&] { return returned; });
    }
    guard.unlock();
    runner.join();
    return inTime;
}

namespace {

std::int64_t StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

std::int64_t ResidentBytes() { return StatusKilobytes("VmRSS:") * 1024; }

std::int64_t PeakResidentBytes() { return StatusKilobytes("VmHWM:") * 1024; }

bool ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the peak resident size to the current one; success means the
    // single byte was written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace testsupport
