"""A D-Bus session bus of the suite's own, and the program's media controls
(MPRIS) on it as a phone or a desktop sees them: the playing state, the
title, the volume, and the remote commands."""
import os
import re
import select
import shutil
import subprocess
import time

from . import processes

SERVICE = "org.mpris.MediaPlayer2.kivora"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


class SessionBus:
    def __init__(self, folder):
        if not shutil.which("dbus-daemon") or not shutil.which("dbus-send"):
            raise RuntimeError("dbus-daemon and dbus-send are missing (tools/packages.txt lists dbus)")
        read_end, write_end = os.pipe()
        socket = os.path.join(folder, "bus")
        self.daemon = processes.start(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={socket}",
             f"--print-address={write_end}"], pass_fds=[write_end],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        address = b""
        deadline = time.monotonic() + 10
        while not address.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError("dbus-daemon did not start within 10 s")
            chunk = os.read(read_end, 256)
            if not chunk:
                raise RuntimeError("dbus-daemon ended at start")
            address += chunk
        os.close(read_end)
        self.address = address.decode().strip()

    def send(self, *args, reply=True):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        command = ["dbus-send", "--session", "--type=method_call", f"--dest={SERVICE}"]
        if reply:
            command += ["--print-reply", "--reply-timeout=2000"]
        return processes.run(command + [PATH, *args], env=env)

    def player_property(self, name):
        """The property's value as dbus-send prints it, or None without the service."""
        result = self.send("org.freedesktop.DBus.Properties.Get", f"string:{PLAYER}", f"string:{name}")
        return result.stdout if result.returncode == 0 else None

    def playback_status(self):
        out = self.player_property("PlaybackStatus")
        match = re.search(r'string "(\w+)"', out or "")
        return match.group(1) if match else None

    def title(self):
        return self._metadata_text("xesam:title")

    def artist(self):
        return self._metadata_text("xesam:artist")

    def _metadata_text(self, key):
        out = self.player_property("Metadata") or ""
        # dict entry( string "xesam:title" variant string "..." ) or an array of strings
        match = re.search(re.escape(f'string "{key}"') + r'\s+variant\s+(?:array \[\s+)?string "([^"]*)"', out)
        return match.group(1) if match else None

    def volume(self):
        match = re.search(r"double ([0-9.]+)", self.player_property("Volume") or "")
        return float(match.group(1)) if match else None

    def command(self, method):
        """A remote command (Stop, Next, PlayPause, ...) as a phone sends it."""
        result = self.send(f"{PLAYER}.{method}", reply=False)
        if result.returncode != 0:
            raise RuntimeError(f"MPRIS {method}: {result.stderr.strip()}")

    def close(self):
        processes.stop(self.daemon, grace=1)
