"""The exit question from the idle screen: closed without an answer it
leaves the program running; "예" ends it."""
import os

from sofa import processes
from sofa.case import LEAVE_KEYS, SofaTest
from sofa.display import BACK

QUESTION = "나리온을 닫을까요?"


class ExitTest(SofaTest):
    def test_question_closes_without_an_answer(self):
        self.launch(net="none")
        for open_key in ("Escape", BACK):
            for key in LEAVE_KEYS:
                with self.subTest(opened_with=open_key, closed_with=key):
                    if not self.program.at_idle():
                        self.launch(net="none")
                    self.press(open_key)
                    self.display.wait_title(QUESTION, what=f"the exit question after {open_key}")
                    self.press(key)
                    self.program.wait_idle(3, f"the question closed with {key}")
                    self.assertTrue(self.program.running(), "the program goes on")

    def test_no_keeps_the_program(self):
        self.launch(net="none")
        self.press("Escape")
        self.display.wait_title(QUESTION)
        self.press("Return")  # "아니오" is highlighted first
        self.program.wait_idle(3, '"아니오": back on the idle screen')

    def test_yes_ends_the_program(self):
        program = self.launch(net="none")
        settings = os.path.join(program.folder, "Kivora.ini")
        written_before = os.stat(settings).st_mtime_ns
        self.press("Escape")
        self.display.wait_title(QUESTION)
        self.press("Left", "Return")
        status = processes.wait_exit(program.process, 5)
        self.assertEqual(status, 0, '"예" ends the program at once and cleanly')
        self.assertGreater(os.stat(settings).st_mtime_ns, written_before, "the settings were saved on the way out")
