"""Music from the idle screen: play, pause, next and previous, the volume,
the repeat modes, and back to the idle screen."""
from sofa.case import LEAVE_KEYS, SofaTest
from sofa.library import SONGS
from sofa.waiting import NotYet, wait_until

TITLES = [title for _, title, _, _ in SONGS]


class VolumeOverlay:
    AUTO_HIDE = 2.0  # seconds after the last key, when no key closes it


class MusicTest(SofaTest):
    def start_music(self):
        self.launch(net="none")
        before = self.program.mark()
        self.choose_main_row(2)
        self.program.wait_log(r"screen mode 2\b", since=before, what="music mode")
        self.display.wait_title("Kivora", what="the main screen over the music")
        return self.wait_status("Playing")

    def wait_status(self, status, timeout=5):
        def probe():
            seen = self.bus.playback_status()
            if seen == status:
                return seen
            raise NotYet(seen)
        return wait_until(probe, timeout, f"the player {status}")

    def wait_song(self, predicate, what, timeout=5):
        def probe():
            title = self.bus.title()
            if title and predicate(title):
                return title
            raise NotYet(title)
        return wait_until(probe, timeout, what)

    def wait_main_in_front(self, timeout=10, what="the overlay gone, the main screen in front"):
        self.display.wait_title("Kivora", timeout, what)

    def test_play_next_previous(self):
        self.start_music()
        first = self.wait_song(lambda t: t in TITLES, "a song of the library playing")
        order = TITLES.index(first)
        for key, step in (("Right", 1), ("XF86AudioNext", 1), ("Left", -1), ("XF86AudioPrev", -1)):
            with self.subTest(key=key):
                playing = self.bus.title()
                expected = TITLES[(TITLES.index(playing) + step) % len(TITLES)]
                self.press(key)
                self.wait_song(lambda t: t == expected, f"{key}: {expected!r} after {playing!r}")
                self.wait_status("Playing")
        self.assertEqual(self.bus.title(), TITLES[order], "two steps on and two back is the first song again")

    def test_pause_and_resume(self):
        self.start_music()
        for key in ("space", "XF86AudioPlay"):
            with self.subTest(key=key):
                self.press(key)
                self.wait_status("Paused")
                self.display.wait_gone("재생 상태")
                self.press(key)
                self.wait_status("Playing")
                self.display.wait_gone("재생 상태")

    def test_a_key_right_after_pause_acts_at_once(self):
        """The play/pause overlay does not hold the next key: a track key
        0.3 s after the pause plays the next song within a second."""
        self.start_music()
        for pause, step in (("space", "Right"), ("XF86AudioPlay", "XF86AudioNext")):
            with self.subTest(pause=pause, step=step):
                playing = self.wait_song(lambda t: t in TITLES, "a song of the library playing")
                expected = TITLES[(TITLES.index(playing) + 1) % len(TITLES)]
                self.press(pause, step, gap=0.3)
                self.wait_song(lambda t: t == expected, f"{expected!r} at once after {pause} and {step}", timeout=1.0)
                self.wait_status("Playing")
                self.wait_main_in_front(what="the play/pause overlay gone")

    def test_volume_overlay(self):
        # Closed by the key, before the overlay would have hidden itself.
        closed_within = VolumeOverlay.AUTO_HIDE - 0.5
        self.start_music()
        for close_key in LEAVE_KEYS:
            with self.subTest(close_key=close_key):
                start = self.bus.volume()
                self.press("Down")
                self.display.wait_title("소리 크기", what="the volume overlay")
                self.press("Down", "Down", "Down")
                self.press(close_key)
                self.wait_main_in_front(closed_within, f"the volume overlay closed by {close_key}")
                lowered = wait_until(lambda: (v := self.bus.volume()) is not None and v < start and v,
                                     3, f"the volume below {start}")
                self.press("Up")
                self.display.wait_title("소리 크기", what="the volume overlay again")
                self.press("Up", "Up")
                self.press(close_key)
                self.wait_main_in_front(closed_within, f"the volume overlay closed by {close_key}")
                wait_until(lambda: (v := self.bus.volume()) is not None and v > lowered,
                           3, f"the volume above {lowered}")
                self.assertEqual(self.program.screen_mode(), 2, "the music plays on under the overlay")

    def test_repeat_modes(self):
        self.start_music()
        # The settings start in "all in order"; 3 goes on to shuffle, then
        # to "this song", where the next-track key plays the same song again.
        for expected in (3, 1):
            before = self.program.mark()
            self.press("3")
            self.display.wait_title("반복 모드", what="the repeat-mode overlay")
            self.program.wait_log(rf"repeat mode {expected}\b", since=before, what=f"repeat mode {expected}")
            self.wait_main_in_front()
        song = self.bus.title()
        before = self.program.mark()
        self.press("Right")
        self.wait_status("Playing")
        self.assertEqual(self.bus.title(), song, "in repeat mode 1 the next-track key replays the song")
        self.press("3")
        self.program.wait_log(r"repeat mode 2\b", since=before, what="back to all in order")
        self.wait_main_in_front()
        self.press("Right")
        self.wait_song(lambda t: t != song, "the next song in all-in-order mode")

    def test_leave_music(self):
        for key in LEAVE_KEYS:
            with self.subTest(key=key):
                self.start_music()
                before = self.program.mark()
                self.press(key)
                self.program.wait_idle(3, f"music left with {key}")
                self.program.wait_log(r"screen mode 0\b", since=before)
                self.wait_status("Stopped")
