"""The base of every end-to-end test: one screen with openbox and one session
bus per test class, a fresh copy of the program per test, and what a failed
test saw (a picture of the screen, the program's log) kept for reading."""
import os
import shutil
import tempfile
import unittest

from . import library, network
from .bus import SessionBus
from .display import BACK, Display
from .program import Program

# The two ways back: the keyboard's Escape and a remote's Back key.
LEAVE_KEYS = ("Escape", BACK)


class SofaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = os.environ["KIVORA_E2E_BUILD"]
        # The area's folder holds this run's pictures and evidence only:
        # what an earlier run left would mislead.
        cls.area_folder = os.path.join(cls.build, "e2e", cls.__module__)
        shutil.rmtree(cls.area_folder, ignore_errors=True)
        os.makedirs(cls.area_folder)
        cls.library = library.ensure(os.path.join(cls.build, "e2e", "library"))
        cls.work = tempfile.mkdtemp(prefix="run.", dir=cls.area_folder)
        cls.display = Display(cls.work)
        cls.bus = SessionBus(cls.work)

    @classmethod
    def tearDownClass(cls):
        cls.bus.close()
        cls.display.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.program = None
        self.servers = []
        self.addCleanup(self._stop_all)

    def launch(self, net="cut-off", news_url=None, channels=(), env=None):
        """Starts a fresh copy of the program and waits for its main screen."""
        network.set_network(net)
        if self.program:
            self.program.stop()
        folder = tempfile.mkdtemp(prefix="kivora.", dir=self.work)
        os.rmdir(folder)
        self.program = Program(self.build, folder, self.display, self.bus, self.library,
                               news_url=news_url, channels=channels, env=env)
        return self.program.start()

    def serve(self, server):
        self.servers.append(server)
        return server

    def press(self, *keys, gap=0.15):
        self.display.press(*keys, gap=gap)

    def open_main_menu(self):
        self.press("Return")
        self.display.wait_title("선택하세요", what="the main menu")

    def choose_main_row(self, row):
        """Chooses one of the rows 1-6 of the main menu of a program started
        afresh, whose menu opens on its first row."""
        self.open_main_menu()
        self.press(*["Down"] * (row - 1), gap=0.05)
        self.press("Return")

    def open_function_menu(self):
        self.press("5")
        self.display.wait_title("원하는 기능을 선택하세요", what="the function menu")

    def keep_evidence(self, label):
        """What the screen and the log showed when a check failed (called by
        the runner at the moment of the failure)."""
        keep = os.path.join(self.area_folder, "failed", label)
        os.makedirs(keep, exist_ok=True)
        try:
            self.display.grab().save_png(os.path.join(keep, "screen.png"))
        except OSError as e:
            print(f"no picture of the screen: {e}")
        title = self.display.active_title()
        print(f"\n--- {label}: window in front {title!r}; kept in {keep}")
        if self.program:
            shutil.copy(self.program.log_path, os.path.join(keep, "kivora.log"))
            print("--- the program's log, last lines:\n" + self.program.log_tail(25), flush=True)

    def _stop_all(self):
        if self.program:
            self.program.stop()
        for server in self.servers:
            server.close()
