"""A virtual 1920 x 1080 screen with a real window manager (openbox) on it,
and the hands and eyes of a person in front of it: key presses through the
XTest extension (xdotool), the active window's title, pictures of the screen."""
import os
import select
import shutil
import subprocess
import time

from . import processes
from .picture import Picture
from .waiting import NotYet, wait_until

WIDTH, HEIGHT = 1920, 1080

# Key names as X knows them, for the keys of a keyboard and a remote.
BACK = "XF86Back"


class Display:
    def __init__(self, folder):
        for tool in ("Xvfb", "openbox", "xdotool", "xprop"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing (tools/packages.txt lists it)")
        self.fbdir = os.path.join(folder, "framebuffer")
        os.makedirs(self.fbdir, exist_ok=True)
        read_end, write_end = os.pipe()
        # -displayfd: the server picks a free display number and writes it
        # there once it accepts clients.
        self.xvfb = processes.start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
             "-nolisten", "tcp", "-fbdir", self.fbdir, "-noreset"],
            pass_fds=[write_end], stdout=open(os.path.join(folder, "xvfb.log"), "w"), stderr=subprocess.STDOUT)
        os.close(write_end)
        number = self._read_display_number(read_end)
        self.name = f":{number}"
        self.env = {"DISPLAY": self.name}
        self.wm = processes.start(["openbox", "--sm-disable"], env=self.environ(),
                                  stdout=open(os.path.join(folder, "openbox.log"), "w"),
                                  stderr=subprocess.STDOUT)
        wait_until(self._wm_running, 15, "openbox to manage the screen")
        # The pointer rests in a corner, away from every menu row.
        self.xdotool("mousemove", str(WIDTH - 1), str(HEIGHT - 1))

    def _read_display_number(self, fd):
        text = b""
        deadline = time.monotonic() + 20
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise RuntimeError("Xvfb did not start within 20 s")
            chunk = os.read(fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended before it named its display")
            text += chunk
        os.close(fd)
        return int(text)

    def environ(self, **extra):
        env = dict(os.environ, **self.env)
        env.update(extra)
        return env

    def _wm_running(self):
        out = processes.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.environ()).stdout
        return "window id" in out

    def xdotool(self, *args):
        return processes.run(["xdotool", *args], env=self.environ())

    def press(self, *keys, gap=0.15):
        """Presses and releases each key in turn, as fingers on a keyboard."""
        for i, key in enumerate(keys):
            if i:
                time.sleep(gap)
            result = self.xdotool("key", "--clearmodifiers", key)
            if result.returncode != 0:
                raise RuntimeError(f"xdotool key {key}: {result.stderr.strip()}")

    def active_title(self):
        """The title of the window that has the keys, or None."""
        result = self.xdotool("getactivewindow", "getwindowname")
        return result.stdout.rstrip("\n") if result.returncode == 0 else None

    def wait_title(self, expected, timeout=10, what=None):
        """Waits until the active window's title starts with `expected`."""
        def probe():
            title = self.active_title()
            if title is not None and title.startswith(expected):
                return title
            raise NotYet(title)
        return wait_until(probe, timeout, what or f"a window titled {expected!r} in front")

    def shows(self, title_start):
        """Whether a window whose title starts so is on the screen (in front
        or not: an overlay may show without taking the keys)."""
        return self.xdotool("search", "--onlyvisible", "--name", "^" + title_start).returncode == 0

    def wait_gone(self, title_start, timeout=5, what=None):
        wait_until(lambda: not self.shows(title_start), timeout, what or f"{title_start!r} gone from the screen")

    def grab(self):
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            return Picture.from_xwd(f.read())

    def close(self):
        processes.stop(self.wm, grace=1)
        processes.stop(self.xvfb, grace=2)

