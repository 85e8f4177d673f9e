"""Every process the suite starts: in a process group of its own, killed with
its whole group at the end, and killed by the kernel should the suite itself
die first."""
import os
import signal
import subprocess
import time

_started = []


def start(args, **kwargs):
    """Popen in a new process group that dies with this process (setpriv asks
    the kernel for SIGKILL when its parent ends). Call it from the main
    thread only: the kernel ties that signal to the thread that started it."""
    process = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", *args], start_new_session=True, **kwargs)
    _started.append(process)
    return process


def stop(process, grace=3.0):
    """Ends the process and its group: SIGTERM, then SIGKILL after `grace`."""
    if process is None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
            break
        except subprocess.TimeoutExpired:
            continue
    # What the group left behind (a child that ignored SIGTERM) goes too.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if process in _started:
        _started.remove(process)


def stop_all():
    for process in reversed(list(_started)):
        stop(process, grace=1.0)


def run(args, timeout=10, **kwargs):
    """A short command that must end: its completed process, or a failure."""
    return subprocess.run(args, timeout=timeout, capture_output=True, text=True, **kwargs)


def wait_exit(process, timeout):
    """The exit status, or None when the process still runs after timeout."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        status = process.poll()
        if status is not None:
            return status
        time.sleep(0.05)
    return None
