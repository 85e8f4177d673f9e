"""Photos from the idle screen: the first photo, the next with Right, the
slide show held and let go with Space, and back to the idle screen."""
import time

from sofa.case import LEAVE_KEYS, SofaTest
from sofa.waiting import NotYet, wait_until

SLIDE_SECONDS = 5  # the settings' slide interval


class PhotoTest(SofaTest):
    def open_photos(self):
        self.launch(net="none")
        self.choose_main_row(3)
        self.display.wait_title("사진", what="the photo viewer")
        return self.settled_picture("the first photo")

    def settled_picture(self, what, timeout=15):
        """The screen once it shows a photo (many colours) and has stopped
        changing (the transition is over)."""
        def probe():
            first = self.display.grab()
            time.sleep(0.3)
            second = self.display.grab()
            if second.distinct_colours() < 20:
                raise NotYet("a blank screen")
            if second.changed_rows(first) > 0.01:
                raise NotYet("a screen still changing")
            return second
        return wait_until(probe, timeout, what, interval=0)

    def test_next_photo_and_holding_the_show(self):
        shown = self.open_photos()
        self.press("Right")
        wait_until(lambda: self.display.grab().changed_rows(shown) > 0.5, 2, "Right: another photo coming")
        second = self.settled_picture("Right: the next photo")
        self.assertGreater(second.changed_rows(shown), 0.5, "the next photo is another picture")

        self.press("space")
        time.sleep(SLIDE_SECONDS + 1.5)
        self.assertLess(self.display.grab().changed_rows(second), 0.01,
                        f"held by Space, the show stays on its photo past the {SLIDE_SECONDS} s interval")
        self.press("space")
        wait_until(lambda: self.display.grab().changed_rows(second) > 0.5, SLIDE_SECONDS + 3,
                   "Space again: the show goes on to the next photo")
        self.display.wait_title("사진", what="the viewer still in front")

    def test_leave_photos(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.open_photos()
                self.press(key)
                self.program.wait_idle(3, f"the photos left with {key}")
