"""The internet radio from a station on 127.0.0.1: choosing a channel, its
title on the screen, leaving it, and keys that come while a channel
connects."""
import time

from sofa.case import LEAVE_KEYS, SofaTest
from sofa.servers import Station
from sofa.waiting import NotYet, stays, wait_until

NEAR = "나리온 재즈 FM"   # answers at once
FAR = "먼 바다 방송"       # answers after Station.delay seconds
STREAM_TITLE = "첫 곡"


class RadioTest(SofaTest):
    def tune_in(self, channel_row):
        """Radio from the main menu, then the channel on that row (0-based)."""
        self.station = self.serve(Station(self.library.tone, title=STREAM_TITLE, delay=6.0))
        self.launch(net="cut-off", channels=[(NEAR, self.station.url("/live")), (FAR, self.station.url("/late"))])
        before = self.program.mark()
        self.choose_main_row(4)
        self.display.wait_title("인터넷 라디오 채널", what="the channel list")
        self.program.wait_log(r"screen mode 4\b", since=before, what="radio mode")
        # The list opens on its first row; the rows are sorted by name.
        self.press(*["Down"] * channel_row, gap=0.1)
        self.press("Return")

    def wait_status(self, status, timeout=5):
        def probe():
            seen = self.bus.playback_status()
            if seen == status:
                return seen
            raise NotYet(seen)
        return wait_until(probe, timeout, f"the radio {status}")

    def test_channel_plays_with_its_title(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.tune_in(0)
                self.wait_status("Playing", timeout=15)
                wait_until(lambda: self.bus.title() == NEAR, 5, "the channel's name on the screen")
                wait_until(lambda: self.bus.artist() == STREAM_TITLE, 10, "the station's title under it")
                self.display.wait_title("Kivora", what="the main screen in radio mode")
                self.press(key)
                self.program.wait_idle(3, f"the radio left with {key}")
                self.wait_status("Stopped")

    def test_leave_key_while_connecting_cancels(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.tune_in(1)
                self.station.wait_request("/late", 10, "the far station asked")
                time.sleep(0.5)
                self.press(key)
                self.program.wait_idle(2.5, f"{key} while connecting: back to idle at once")
                self.assert_stays_idle()

    def test_remote_stop_while_connecting_cancels(self):
        self.tune_in(1)
        self.station.wait_request("/late", 10, "the far station asked")
        time.sleep(0.5)
        self.bus.command("Stop")
        self.program.wait_idle(2.5, "the remote's Stop while connecting: back to idle at once")
        self.assert_stays_idle()

    def assert_stays_idle(self):
        """Nothing starts later: not when the far station answers, nor after."""
        stays(lambda: self.program.at_idle() and self.bus.playback_status() == "Stopped",
              self.station.delay + 3, "the idle screen after a cancelled connection",
              lambda: f"window {self.display.active_title()!r}, screen mode {self.program.screen_mode()}, "
                      f"player {self.bus.playback_status()}")

    def test_other_key_while_connecting_waits_for_the_connection(self):
        self.tune_in(1)
        self.station.wait_request("/late", 10, "the far station asked")
        time.sleep(0.5)
        self.press("Return")
        self.wait_status("Playing", timeout=self.station.delay + 10)
        self.display.wait_title("선택하세요", timeout=5, what="the main menu, once the channel plays")
        self.assertEqual(self.bus.title(), FAR)
        self.press("Escape")
        self.display.wait_title("Kivora", what="the main screen after the menu")
        self.assertEqual(self.program.screen_mode(), 4, "the radio plays on after the menu")

    def test_no_connection_refuses_the_radio(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.launch(net="none")
                self.choose_main_row(4)
                self.display.wait_title("인터넷에 연결하지 않았습니다!", what="the notice of no connection")
                self.press(key)
                # The notice closes onto radio mode, which the same key leaves.
                self.display.wait_title("Kivora", 3, f"the notice closed with {key}")
                self.assertEqual(self.program.screen_mode(), 4)
                self.press(key)
                self.program.wait_idle(3, f"radio mode left with {key}")
