"""The real program, started as a user starts a copy of it: from a folder of
its own (so its settings file and USER folder land there), on the suite's
screen, bus and network, with its log going to a file the suite reads."""
import os
import re
import shutil
import subprocess

from . import processes
from .waiting import NotYet, wait_until

MAIN_TITLE = "Kivora"
LOG_RULES = "kivora.app.info=true;kivora.shell.debug=true"


class Program:
    def __init__(self, build, folder, display, bus, library, news_url=None, channels=(), env=None):
        self.build, self.folder, self.display, self.bus = build, folder, display, bus
        self.extra_env = dict(env or {})
        os.makedirs(folder)
        self.binary = os.path.join(folder, "kivora")
        try:
            os.link(os.path.join(build, "kivora"), self.binary)
        except OSError:
            shutil.copy2(os.path.join(build, "kivora"), self.binary)
        args = [os.path.join(build, "demo_settings"), folder, library.music, library.photos, library.videos]
        if news_url:
            args.append(news_url)
        result = processes.run(args, timeout=30, env=self._environ())
        if result.returncode != 0:
            raise RuntimeError(f"demo_settings: {result.stderr.strip()}")
        if channels:
            os.makedirs(os.path.join(folder, "USER"), exist_ok=True)
            with open(os.path.join(folder, "USER", "radio.lst"), "w", encoding="utf-8") as f:
                for name, url in channels:
                    f.write(f"<channel>{name}</channel><url>{url}</url>\r\n")
        self.log_path = os.path.join(folder, "kivora.log")
        self.process = None

    def _environ(self):
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        for path in (home, runtime):
            os.makedirs(path, mode=0o700, exist_ok=True)
        env = self.display.environ(
            QT_QPA_PLATFORM="xcb", HOME=home, XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"), DBUS_SESSION_BUS_ADDRESS=self.bus.address,
            QT_LOGGING_RULES=LOG_RULES, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.update(self.extra_env)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("SESSION_MANAGER", None)
        return env

    def start(self):
        log = open(self.log_path, "w")
        self.process = processes.start([self.binary], cwd=self.folder, env=self._environ(),
                                       stdout=log, stderr=subprocess.STDOUT)
        log.close()
        wait_until(lambda: self._ended_check() or "main screen shown" in self.log(), 30, "the main screen")
        self.display.wait_title(MAIN_TITLE, 15, "the main screen in front")
        return self

    def _ended_check(self):
        status = self.process.poll()
        if status is not None:
            raise AssertionError(f"the program ended with status {status}:\n{self.log_tail()}")
        return False

    def running(self):
        return self.process is not None and self.process.poll() is None

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def log_tail(self, lines=30):
        return "\n".join(self.log().splitlines()[-lines:])

    def mark(self):
        """A place in the log; waits that take it see only what came after."""
        return len(self.log())

    def wait_log(self, pattern, since=0, timeout=10, what=None):
        regex = re.compile(pattern)

        def probe():
            self._ended_check()
            match = regex.search(self.log()[since:])
            if match:
                return match
            raise NotYet(self.log_tail(3))
        return wait_until(probe, timeout, what or f"{pattern!r} in the log")

    def screen_mode(self):
        modes = re.findall(r"screen mode (\d+)", self.log())
        return int(modes[-1]) if modes else 0

    def at_idle(self):
        """The main screen in front, in its idle mode."""
        if not self.running():
            return False
        title = self.display.active_title()
        return title is not None and title.startswith(MAIN_TITLE) and self.screen_mode() == 0

    def wait_idle(self, timeout=5, what="back on the idle main screen"):
        def probe():
            self._ended_check()
            if self.at_idle():
                return True
            raise NotYet(f"window {self.display.active_title()!r}, screen mode {self.screen_mode()}")
        return wait_until(probe, timeout, what)

    def stop(self):
        processes.stop(self.process, grace=3)
