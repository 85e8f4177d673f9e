#pragma once
#include <QObject>

#include <chrono>
#include <thread>

// SIGTERM, SIGINT and SIGHUP as events of the UI loop: the handler only
// writes the signal's number into a pipe. A thread of its own reads it, sets
// the exit deadline (so the end is bounded even while the UI thread is busy)
// and hands the signal to the UI thread, where the program ends through its
// ordinary path. A second stop signal, once the first has been seen, ends
// the process at once with the signal's default action: whoever sends it
// does not want to wait any longer.
class StopSignals : public QObject {
    Q_OBJECT
public:
    // bound: how long the process may take to end after a stop signal.
    explicit StopSignals(std::chrono::milliseconds bound);
    ~StopSignals() override;
    // Whether the handlers are in place (a pipe could be made).
    bool Installed() const { return installed_; }

Q_SIGNALS:
    void Received(int signalNumber);

private:
    void ReadPipe();

    const std::chrono::milliseconds bound_;
    bool installed_ = false;
    std::thread reader_;
};

// Ends the process with status 0 when it is still alive after the bound: the
// last guarantee that a stop which waits on something stuck still ends in
// time. Arming it again only ever shortens the bound.
void ArmExitDeadline(std::chrono::milliseconds bound);
