"""The settings screen from the idle screen with a remote's keys only:
arrows, Enter and Escape/Back. The changes are read back from the settings
file the program wrote (its bytes decoded here). An area of the end-to-end
suite: run with tests/e2e/run.py BUILD_DIR settings."""
import os
import struct
import tempfile

from sofa import network
from sofa.case import SofaTest
from sofa.display import BACK
from sofa.program import Program

SETTINGS_TITLE = "나리온 ::: 설정"
RECORD_SIZE = 1732
FONT_SIZE_AT, ICONS_AT, AUDIO_FOLDER_AT = 52, 68, 327

# From the tab bar down to a control of the first tab: 시작 모니터, 글꼴,
# 글꼴 크기, "...", 메뉴 색, 글자 색, 반투명, 보조 아이콘, 배경 이미지,
# the video, music and photo folders, 화면 보호기, 새 버전, 홈 네트워크의
# 미디어 서버 찾기, 저장, 취소.
TO_FONT_SIZE = 3
FONT_SIZE_TO_ICONS = 5
ICONS_TO_MUSIC_FOLDER = 3
MUSIC_FOLDER_TO_SWITCH = 4
MUSIC_FOLDER_TO_SAVE = 5
TO_SWITCH = TO_FONT_SIZE + FONT_SIZE_TO_ICONS + ICONS_TO_MUSIC_FOLDER + MUSIC_FOLDER_TO_SWITCH

# On the entry's digits (1 2 3 / 4 5 6 / 7 8 9 / 지우기 0 완료 / 취소), from
# "1": erase three times, type 2 and 4, then 완료.
TYPE_24 = (["Down"] * 3 + ["Return"] * 3 + ["Up"] * 3 + ["Right", "Return"]
           + ["Down", "Left", "Return"] + ["Down", "Down", "Right", "Right", "Return"])


def read_record(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != RECORD_SIZE:
        raise AssertionError(f"the settings file holds {len(data)} bytes, not one record")
    length = min(data[AUDIO_FOLDER_AT], 250)
    return {
        "bytes": data,
        "font size": struct.unpack_from("<i", data, FONT_SIZE_AT)[0],
        "icons": struct.unpack_from("<i", data, ICONS_AT)[0] != 0,
        "music folder": data[AUDIO_FOLDER_AT + 1:AUDIO_FOLDER_AT + 1 + length].decode("cp949"),
    }


def set_music_folder(path, folder):
    encoded = folder.encode("cp949")
    assert len(encoded) <= 250
    with open(path, "r+b") as f:
        f.seek(AUDIO_FOLDER_AT)
        f.write(bytes([len(encoded)]) + encoded)


class SettingsTest(SofaTest):
    def launch_with_music_folder(self):
        """A fresh program whose music folder holds one folder, 클래식, for
        the browser to offer right under its way back."""
        network.set_network("cut-off")
        folder = tempfile.mkdtemp(prefix="kivora.", dir=self.work)
        os.rmdir(folder)
        self.program = Program(self.build, folder, self.display, self.bus, self.library)
        self.settings = os.path.join(folder, "Kivora.ini")
        self.home_network = os.path.join(folder, "USER", "home-network.conf")
        self.music = os.path.join(folder, "음악")
        os.makedirs(os.path.join(self.music, "클래식"))
        set_music_folder(self.settings, self.music)
        self.program.start()

    def open_settings(self):
        self.open_main_menu()
        self.press(*["Down"] * 6, gap=0.05)  # 설정, the row after the blank one
        self.press("Return")
        self.display.wait_title("원하는 기능을 선택하세요", what="the function menu")
        self.press(*["Down"] * 5, gap=0.05)  # 환경설정, its last row
        self.press("Return")
        self.display.wait_title(SETTINGS_TITLE, what="the settings screen")

    def make_three_changes(self):
        self.press(*["Down"] * TO_FONT_SIZE)
        self.press("Return")
        self.display.wait_title("글꼴 크기", what="the on-screen entry of the font size")
        self.press(*TYPE_24, gap=0.08)
        self.display.wait_title(SETTINGS_TITLE, what="back from the entry")
        self.press(*["Down"] * FONT_SIZE_TO_ICONS)
        self.press("Right")  # "보조 아이콘 표시" off
        self.press(*["Down"] * ICONS_TO_MUSIC_FOLDER)
        self.press("Return")
        self.display.wait_title("음악 폴더를 선택하세요", what="the touch folder browser")
        self.press("Down", "Return")  # the row under the way back: [ 클래식 ]
        self.display.wait_title(SETTINGS_TITLE, what="back from the browser")

    def test_save_keeps_the_three_changes(self):
        self.launch_with_music_folder()
        before = read_record(self.settings)
        self.assertTrue(before["icons"])
        self.assertNotEqual(before["font size"], 24)
        self.open_settings()
        self.make_three_changes()
        self.press(*["Down"] * MUSIC_FOLDER_TO_SAVE)
        self.press("Return")
        self.program.wait_idle(5, '"저장": back on the idle screen')
        after = read_record(self.settings)
        self.assertEqual(after["font size"], 24)
        self.assertFalse(after["icons"])
        self.assertEqual(after["music folder"], os.path.join(self.music, "클래식") + "/")

    def test_cancel_and_back_change_nothing(self):
        ways = {
            "취소": ["Down"] * (MUSIC_FOLDER_TO_SAVE + 1) + ["Return"],
            "Back": [BACK],
            "Escape": ["Escape"],
        }
        for name, keys in ways.items():
            with self.subTest(left_with=name):
                self.launch_with_music_folder()
                before = read_record(self.settings)
                self.open_settings()
                self.make_three_changes()
                self.press(*keys)
                self.program.wait_idle(5, f"{name}: back on the idle screen")
                self.assertEqual(read_record(self.settings)["bytes"], before["bytes"])

    def test_back_closes_the_entry_before_the_screen(self):
        self.launch_with_music_folder()
        self.open_settings()
        self.press(*["Down"] * TO_FONT_SIZE)
        self.press("Return")
        self.display.wait_title("글꼴 크기", what="the on-screen entry")
        self.press(BACK)
        self.display.wait_title(SETTINGS_TITLE, what="the settings screen still open")
        self.press(BACK)
        self.program.wait_idle(5, "the second Back leaves the settings")

    def test_server_discovery_is_off_until_turned_on_and_saved(self):
        def discovery():
            if not os.path.exists(self.home_network):
                return None
            with open(self.home_network, encoding="utf-8") as f:
                lines = [line.strip() for line in f]
            return [line for line in lines if line.startswith("discover-servers=")]

        for name, leave in (("Escape", ["Escape"]), ("저장", ["Down", "Return"])):
            with self.subTest(left_with=name):
                self.launch_with_music_folder()
                record = read_record(self.settings)["bytes"]
                self.open_settings()
                self.press(*["Down"] * TO_SWITCH, gap=0.05)
                self.press("Right")  # "홈 네트워크의 미디어 서버 찾기" on
                self.press(*leave)
                self.program.wait_idle(5, f"{name}: back on the idle screen")
                if name == "Escape":
                    self.assertIsNone(discovery(), "nothing written without a save")
                else:
                    self.assertEqual(discovery(), ["discover-servers=on"])
                self.assertEqual(read_record(self.settings)["bytes"], record, "the settings record has no place for it")
