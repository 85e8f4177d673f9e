"""A video from the idle screen: it plays, pauses, jumps and goes back to the
idle screen."""
import time

from sofa.case import LEAVE_KEYS, SofaTest
from sofa.waiting import NotYet, wait_until


class VideoTest(SofaTest):
    def open_video(self):
        self.launch(net="none")
        self.choose_main_row(1)
        self.display.wait_title("비디오를 선택하세요", what="the video list")
        self.press("Down")
        self.press("Return")
        self.display.wait_title("동영상", what="the video window")
        self.wait_moving("the video playing", timeout=20)

    def moving(self):
        """Whether the picture changes over most of a second (a few looks, so
        that a slow frame is not taken for a still picture)."""
        previous = self.display.grab()
        for _ in range(3):
            time.sleep(0.3)
            current = self.display.grab()
            if current.changed_rows(previous) > 0.05:
                return True
            previous = current
        return False

    def wait_moving(self, what, timeout=5):
        wait_until(lambda: self.moving(), timeout, what, interval=0)

    def wait_still(self, what, timeout=5):
        wait_until(lambda: not self.moving(), timeout, what, interval=0)

    def test_pause_jump_and_play(self):
        self.open_video()
        self.press("space")
        self.wait_still("Space: the picture stands still")
        still = self.display.grab()
        time.sleep(1.0)
        self.assertLess(self.display.grab().changed_rows(still), 0.01, "paused, the picture stays")
        # A remote's fast-forward and rewind (the track keys) jump as the arrows do.
        for key in ("Right", "Left", "XF86AudioNext", "XF86AudioPrev"):
            with self.subTest(jump=key):
                before = self.display.grab()
                self.press(key)
                wait_until(lambda: self.display.grab().changed_rows(before) > 0.05, 5,
                           f"{key} while paused: the picture of another moment")
                self.wait_still(f"{key}: paused still")
        self.press("space")
        self.wait_moving("Space again: the video plays on")
        self.display.wait_title("동영상", what="the video window still in front")

    def test_leave_video(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.open_video()
                self.press(key)
                self.program.wait_idle(3, f"the video left with {key}")
