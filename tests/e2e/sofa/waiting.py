"""Bounded waiting: every wait of the suite ends, by success or by a failure
that says what did not happen and what was seen instead."""
import time


class WaitFailed(AssertionError):
    pass


def wait_until(probe, timeout, what, interval=0.05):
    """Calls probe() until it returns something true and returns that.
    After `timeout` seconds fails with `what` and the last thing probe saw
    (probe may return a falsy value or raise NotYet(seen))."""
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        try:
            result = probe()
            if result:
                return result
            seen = result
        except NotYet as e:
            seen = e.seen
        if time.monotonic() >= deadline:
            raise WaitFailed(f"{what}: not within {timeout:g} s (last seen: {seen!r})")
        time.sleep(interval)


def stays(probe, duration, what, describe=None, interval=0.1):
    """Fails as soon as probe() turns false within `duration` seconds,
    saying what describe() sees then."""
    start = time.monotonic()
    while time.monotonic() - start < duration:
        if not probe():
            seen = f" (now: {describe()!r})" if describe else ""
            raise WaitFailed(f"{what}: changed after {time.monotonic() - start:.1f} s{seen}")
        time.sleep(interval)


class NotYet(Exception):
    """Raised by a probe to report what it saw instead of what it waits for."""

    def __init__(self, seen):
        super().__init__(seen)
        self.seen = seen
