/*
 * Turns SIGTERM, SIGINT and SIGHUP into a byte on a self-pipe, which reader_ turns into
 * ArmExitDeadline and a queued Received, and bounds the end with a detached deadline thread. The
 * handler and the object share the file-level pipeFds and stopSeen; the destructor restores the
 * default actions, sends a zero byte and joins the reader before closing the pipe.
 */
#include "platform/StopSignals.h"

#include <QLoggingCategory>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSignals, "kivora.exit", QtInfoMsg)

constexpr int StopSignalNumbers[] = { SIGTERM, SIGINT, SIGHUP };

int pipeFds[2] = { -1, -1 };
volatile std::sig_atomic_t stopSeen = 0;

extern "C" void OnStopSignal(int signalNumber)
{
    // On a repeat the signal stays blocked while this handler runs (it is in sa_mask), so the
    // raise takes effect once the handler returns, with the default action now in place, and ends
    // the process.
    if (stopSeen) {
        // Only async-signal-safe calls here.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    stopSeen = 1;
    const int saved = errno;
    // The byte is the signal number (15 for SIGTERM, 2 for SIGINT, 1 for SIGHUP), never 0, which
    // the destructor keeps for its quit byte.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    (void)!::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::chrono::milliseconds bound) : bound_(bound)
{
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        qCWarning(lcSignals) << "no pipe for stop signals; they end the program at once";
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : StopSignalNumbers)
        sigaddset(&action.sa_mask, number);
    // Interrupted system calls carry on: the reader thread takes the signal.
    action.sa_flags = SA_RESTART;
    for (const int number : StopSignalNumbers)
        ::sigaction(number, &action, nullptr);
    installed_ = true;
    reader_ = std::thread([this] { ReadPipe(); });
}

StopSignals::~StopSignals()
{
    if (!installed_)
        return;
    for (const int number : StopSignalNumbers)
        std::signal(number, SIG_DFL);
    // A zero byte tells the reader to finish.
    const unsigned char quit = 0;
    (void)!::write(pipeFds[1], &quit, 1);
    reader_.join();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void StopSignals::ReadPipe()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = ::read(pipeFds[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file, a read error or the quit byte stop the reader; a stop byte queued before
        // the quit byte is still handled first.
        if (got != 1 || byte == 0)
            return;
        ArmExitDeadline(bound_);
        const int number = byte;
        std::fprintf(stderr, "kivora.exit: stop signal %d received; ending\n", number);
        QMetaObject::invokeMethod(this, [this, number] { Q_EMIT Received(number); }, Qt::QueuedConnection);
    }
}

namespace {

struct ExitDeadline {
    std::mutex lock;
    std::condition_variable changed;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::time_point::max();
    bool started = false;
};

ExitDeadline& Deadline()
{
    // Never destroyed: the thread may still wait on it while statics go away.
    static auto* deadline = new ExitDeadline;
    return *deadline;
}

} // namespace

void ArmExitDeadline(std::chrono::milliseconds bound)
{
    ExitDeadline& d = Deadline();
    std::lock_guard guard(d.lock);
    const auto at = std::chrono::steady_clock::now() + bound;
    // Only an earlier end replaces the armed one: armed for 5000 ms at 0 s, a later 10000 ms at 1
    // s (ending at 11 s) is ignored, while 2000 ms at 1 s moves the end to 3 s and wakes the
    // waiting thread.
    if (at >= d.at)
        return;
    d.at = at;
    d.changed.notify_all();
    if (d.started)
        return;
    d.started = true;
    std::thread([&d] {
        std::unique_lock lock(d.lock);
        // The time is checked again after each wake, since a shortened deadline's notify and
        // spurious wakes both return early.
        while (std::chrono::steady_clock::now() < d.at)
            d.changed.wait_until(lock, d.at);
        std::fputs("kivora.exit: the end took too long; ending now\n", stderr);
        std::fflush(stderr);
        ::_exit(0);
    }).detach();
}
