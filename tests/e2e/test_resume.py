"""Music and films pick up where they were left: the program ends during a
song or a film (by the exit question's "예", by a stop from the system),
starts again, and offers that place; a film watched to its end is not
offered, and a damaged file of places offers nothing."""
import os
import signal
import time

from sofa import processes
from sofa.case import SofaTest
from sofa.library import SONGS, VIDEO
from sofa.waiting import NotYet, wait_until

MUSIC_QUESTION = "이어서 들을까요?"
EXIT_QUESTION = "나리온을 닫을까요?"
FIRST_LINE = "KIVORA RESUME 1"
# Where the program's own "off" sits on a 1920 x 1080 main screen: the top
# right corner, 20 pixels in.
OFF_LABEL = (1888, 25)


def seconds_text(ms):
    """The place as the question shows it: m:ss below an hour."""
    total = ms // 1000
    return f"{total // 60}:{total % 60:02d}"


class ResumeTest(SofaTest):
    def places_file(self):
        return os.path.join(self.program.folder, "USER", "resume.lst")

    def places(self):
        """The kept places: ("M", song, ms) and ("F", film, ms) rows."""
        with open(self.places_file(), "rb") as f:
            lines = f.read().split(b"\n")
        self.assertEqual(lines[0].decode(), FIRST_LINE)
        rows = []
        for line in lines[1:]:
            fields = line.split(b"\t")
            if fields[0] == b"M":
                rows.append(("M", os.fsdecode(fields[2]), int(fields[3])))
            elif fields[0] == b"F":
                rows.append(("F", os.fsdecode(fields[1]), int(fields[2])))
        return rows

    def kept(self, kind, name):
        for row in self.places():
            if row[0] == kind and os.path.basename(row[1]) == name:
                return row[2]
        return None

    def wait_status(self, status, timeout=5):
        def probe():
            seen = self.bus.playback_status()
            if seen == status:
                return seen
            raise NotYet(seen)
        return wait_until(probe, timeout, f"the player {status}")

    def start_again(self):
        """The same copy of the program, with its settings and USER folder."""
        self.program.start()

    def end_by_signal(self):
        self.program.process.send_signal(signal.SIGTERM)
        self.assertEqual(processes.wait_exit(self.program.process, 5), 0, "a stop from the system ends it cleanly")

    def end_by_yes(self):
        self.display.xdotool("mousemove", str(OFF_LABEL[0]), str(OFF_LABEL[1]), "click", "1")
        self.display.wait_title(EXIT_QUESTION, what="the exit question over the music")
        self.press("Left", "Return")
        self.assertEqual(processes.wait_exit(self.program.process, 5), 0, '"예" ends the program')

    def open_music(self):
        self.choose_main_row(2)

    def play_music_to(self, seconds):
        """Music from the main menu, moved by the media controls to a place
        in the first song, where it plays on."""
        self.open_music()
        self.wait_status("Playing")
        title = self.bus.title()
        self.bus.send("org.mpris.MediaPlayer2.Player.Seek", f"int64:{seconds * 1_000_000}")
        return title

    def test_music_picks_up_after_the_program_ended(self):
        for ending in ("yes", "signal"):
            with self.subTest(ended_by=ending):
                self.launch(net="none")
                title = self.play_music_to(30)
                time.sleep(1.0)
                (self.end_by_yes if ending == "yes" else self.end_by_signal)()
                song = next(file for file, name, _, _ in SONGS if name == title)
                left_at = self.kept("M", song)
                self.assertIsNotNone(left_at, f"the song {song!r} is kept: {self.places()}")
                self.assertGreater(left_at, 30_000, "the place the media controls moved it to, and on")

                self.start_again()
                self.open_music()
                self.display.wait_title(MUSIC_QUESTION, what="the question at the next 음악")
                self.press("Return")  # "예" is highlighted first
                answered = time.monotonic()
                self.wait_status("Playing")
                self.assertEqual(self.bus.title(), title, "the same song")
                time.sleep(2.0)
                heard = time.monotonic() - answered
                self.end_by_signal()
                now = self.kept("M", song)
                # Played on from where it stopped: never from its start, at
                # most a second before that place.
                self.assertGreaterEqual(now, left_at - 1000, f"left at {left_at} ms, then {now} ms")
                self.assertLessEqual(now, left_at + heard * 1000 + 1000, f"left at {left_at} ms, then {now} ms")

    def test_no_plays_as_before_and_is_asked_once(self):
        self.launch(net="none")
        self.play_music_to(20)
        time.sleep(0.5)
        self.end_by_signal()
        self.start_again()
        self.open_music()
        self.display.wait_title(MUSIC_QUESTION)
        self.press("Right", "Return")
        self.wait_status("Playing")
        self.assertEqual(self.bus.title(), SONGS[0][1], '"아니오": the first song, as without the question')
        before = self.program.mark()
        self.press("Escape")
        self.program.wait_idle(3, "music left")
        self.open_main_menu()
        self.press("Return")  # the menu opens on the row chosen last
        self.program.wait_log(r"screen mode 2\b", since=before, what="music again, without a question")
        self.assertNotEqual(self.display.active_title(), MUSIC_QUESTION)

    def test_damaged_places_offer_nothing(self):
        self.launch(net="none")
        self.play_music_to(20)
        self.end_by_signal()
        with open(self.places_file(), "r+b") as f:
            whole = f.read()
            f.seek(0)
            f.write(whole[: len(whole) // 2].replace(b"\t", b"\x00") + b"\xff\xfe\n\tM\t\t")
            f.truncate()
        self.start_again()
        before = self.program.mark()
        self.open_music()
        self.program.wait_log(r"screen mode 2\b", since=before, what="music, without a question")
        self.wait_status("Playing")
        self.assertEqual(self.bus.title(), SONGS[0][1])
        self.assertTrue(self.program.running())

    def open_video(self):
        self.choose_main_row(1)
        self.display.wait_title("비디오를 선택하세요", what="the video list")
        self.press("Down")
        self.press("Return")

    def wait_video(self):
        self.display.wait_title("동영상", 20, what="the video window")
        time.sleep(1.0)

    def test_film_picks_up_and_one_watched_to_its_end_is_forgotten(self):
        self.launch(net="none")
        self.open_video()
        self.wait_video()
        self.press("Right", "Right")  # 10 s each
        time.sleep(0.5)
        self.end_by_signal()
        left_at = self.kept("F", VIDEO)
        self.assertIsNotNone(left_at, f"the film is kept: {self.places()}")
        self.assertGreater(left_at, 19_000)

        self.start_again()
        self.open_video()
        question = f"이어서 볼까요? ({seconds_text(left_at)}부터)"
        self.display.wait_title(question, what="the question with the place")
        self.press("Return")
        answered = time.monotonic()
        self.wait_video()
        heard = time.monotonic() - answered
        self.press("Escape")
        self.program.wait_idle(5, "the video left")
        now = self.kept("F", VIDEO)
        self.assertGreaterEqual(now, left_at - 1000, f"left at {left_at} ms, then {now} ms")
        self.assertLessEqual(now, left_at + heard * 1000 + 1000, f"left at {left_at} ms, then {now} ms")

        # On to its end (it lasts 40 s), then left: no longer kept nor offered.
        self.open_video()
        self.display.wait_title("이어서 볼까요?")
        self.press("Return")
        self.wait_video()
        self.press("Right", "Right", "Right")
        time.sleep(1.0)
        self.press("Escape")
        self.program.wait_idle(5, "the video left at its end")
        self.assertIsNone(self.kept("F", VIDEO), f"a film watched to its end is forgotten: {self.places()}")
        self.open_video()
        self.wait_video()
        self.assertTrue(self.display.active_title().startswith("동영상"), "no question for a film watched to its end")
