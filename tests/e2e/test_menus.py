"""Every row of the main menu and of the function menu, from the idle screen
and back to it with Escape and with a remote's Back key."""
from sofa.case import LEAVE_KEYS, SofaTest

# The rows that can be chosen (7 and, in the function menu, 2 and 7 are blank
# and skipped by the arrows), each with what it brings to the front: a
# window's title, or the main screen in a mode of its own.
MAIN_ROWS = [
    (1, "비디오", "비디오를 선택하세요"),
    (2, "음악", ("mode", 2)),
    (3, "사진", "사진"),
    (4, "인터넷 라디오", "인터넷 라디오 채널"),
    (5, "날씨와 뉴스", "정보"),
    (6, "<미디어 직접 찾기>", "미디어 파일을 선택하세요"),
    (8, "설정", "원하는 기능을 선택하세요"),
]
FUNCTION_ROWS = [
    (1, "배경화면 바꾸기", "JPG 이미지 파일을 선택하세요"),
    (3, "내 비디오 폴더 바꾸기", "비디오가  들어있는 폴더를 선택하세요"),
    (4, "내 음악 폴더 바꾸기", "음악  들어있는 폴더를 선택하세요"),
    (5, "내 사진 폴더 바꾸기", "사진이  들어있는 폴더를 선택하세요"),
    (6, "배경 이미지 폴더 바꾸기", "배경 이미지가  들어있는 폴더를 선택하세요"),
    (8, "환경설정", "나리온 ::: 설정"),
]
LEAVE_WITHIN = 3.0


def downs(rows, from_row, to_row):
    """Presses of Down that move the highlight from one row to another: the
    arrows go round the rows that can be chosen."""
    ring = [row for row, _, _ in rows]
    return (ring.index(to_row) - ring.index(from_row)) % len(ring)


class MenuTest(SofaTest):
    def setUp(self):
        super().setUp()
        self.highlight = 1  # the main menu opens on the row chosen last

    def fresh_when_needed(self):
        """A case that failed may have left the program anywhere: the next
        one starts from a new idle screen."""
        if self.program is None or not self.program.at_idle():
            self.launch(net="cut-off")
            self.highlight = 1

    def expect_shown(self, shown, row_text):
        if isinstance(shown, tuple):
            self.program.wait_log(rf"screen mode {shown[1]}\b", since=self.before, timeout=10,
                                  what=f'"{row_text}" in its mode')
            self.display.wait_title("Kivora", what=f'"{row_text}" on the main screen')
        else:
            self.display.wait_title(shown, timeout=10, what=f'"{row_text}" showing {shown!r}')

    def test_main_menu_rows(self):
        for row, text, shown in MAIN_ROWS:
            for key in LEAVE_KEYS:
                with self.subTest(row=text, key=key):
                    self.fresh_when_needed()
                    self.before = self.program.mark()
                    self.open_main_menu()
                    self.press(*["Down"] * downs(MAIN_ROWS, self.highlight, row), gap=0.05)
                    self.press("Return")
                    self.highlight = row
                    self.expect_shown(shown, text)
                    self.press(key)
                    self.program.wait_idle(LEAVE_WITHIN, f'from "{text}" back to the idle screen with {key}')

    def test_function_menu_rows(self):
        for row, text, shown in FUNCTION_ROWS:
            for key in LEAVE_KEYS:
                with self.subTest(row=text, key=key):
                    self.fresh_when_needed()
                    self.before = self.program.mark()
                    self.open_function_menu()
                    self.press(*["Down"] * downs(FUNCTION_ROWS, 1, row), gap=0.05)
                    self.press("Return")
                    self.expect_shown(shown, text)
                    self.press(key)
                    self.program.wait_idle(LEAVE_WITHIN, f'from "{text}" back to the idle screen with {key}')

    def test_menus_close_without_a_choice(self):
        self.launch(net="cut-off")
        for open_menu in (self.open_main_menu, self.open_function_menu):
            for key in LEAVE_KEYS:
                with self.subTest(menu=open_menu.__name__, key=key):
                    self.fresh_when_needed()
                    open_menu()
                    self.press(key)
                    self.program.wait_idle(LEAVE_WITHIN, f"the menu closed with {key}")
