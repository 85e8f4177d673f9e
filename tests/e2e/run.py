#!/usr/bin/env python3
"""The end-to-end suite: the real program under Xvfb and openbox, driven by
real key presses, on a network of its own.

    python3 tests/e2e/run.py BUILD_DIR AREA [TEST ...]

AREA is one of the test_<area>.py files beside this one; TEST names single
tests of it (e.g. MusicTest.test_pause_and_resume)."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from sofa import network, processes  # noqa: E402


class EvidenceKeepingResult(unittest.TextTestResult):
    """Keeps the screen and the log of a failed check before the test's
    clean-up stops the program."""

    def _keep(self, test, label):
        if hasattr(test, "keep_evidence"):
            safe = "".join(c if c.isalnum() or c in "-_." else "_" for c in label)
            test.keep_evidence(safe)

    def addFailure(self, test, err):
        self._keep(test, test.id().split(".", 1)[-1])
        super().addFailure(test, err)

    def addError(self, test, err):
        self._keep(test, test.id().split(".", 1)[-1])
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._keep(test, subtest.id().split(".", 1)[-1])
        super().addSubTest(test, subtest, err)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, area, names = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    for needed in ("kivora", "demo_settings"):
        if not os.access(os.path.join(build, needed), os.X_OK):
            print(f"{build}/{needed} is missing: build it first", file=sys.stderr)
            return 2
    network.enter_namespace()
    os.environ["KIVORA_E2E_BUILD"] = build
    # A stop from outside (CTest's time-out) still ends everything started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    module = f"test_{area}"
    loader = unittest.defaultTestLoader
    suite = loader.loadTestsFromNames([f"{module}.{n}" for n in names]) if names else loader.loadTestsFromName(module)
    try:
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=EvidenceKeepingResult).run(suite)
    finally:
        processes.stop_all()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
