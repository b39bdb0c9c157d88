"""The scorer that the benches print and the replay tests bound: the figures must not move when
its callers change, so the definitions are pinned here case by case."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_score  # noqa: E402


class EditsAndInvented(unittest.TestCase):
    def test_cases(self):
        # (drawn, read, edits, invented)
        cases = [
            ("", "", 0, 0),
            ("abc", "abc", 0, 0),
            ("abc", "", 3, 0),          # a text not read invents nothing
            ("", "xyz", 3, 3),          # a picture without text: every character read is invented
            ("abc", "abd", 1, 1),       # a substitution is invented
            ("abc", "abxc", 1, 1),      # an insertion too
            ("abcd", "abd", 1, 0),      # a deletion is not
            ("ab\ncd", "abcd", 1, 0),   # a lost line break is an edit
            ("kitten", "sitting", 3, 3),
        ]
        for want, got, edits, invented in cases:
            with self.subTest(want=want, got=got):
                self.assertEqual(text_score.edits_and_invented(want, got), (edits, invented))

    def test_of_the_cheapest_alignments_the_fewest_invented(self):
        # "ab" to "ba": two substitutions, or a deletion and an insertion; both cost 2, the second
        # invents one character.
        self.assertEqual(text_score.edits_and_invented("ab", "ba"), (2, 1))


class Normalise(unittest.TestCase):
    def test_blanks_and_empty_lines(self):
        cases = [
            ("  a \t b  \n\n c\r\n", "a b\nc"),
            ("\n\n", ""),
            ("a\u00a0 b", "a b"),  # a no-break space is a blank of the text
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(text_score.normalise(text), want)

    def test_bytes_see_only_ascii_blanks_and_newlines(self):
        # As sed and awk see a file in the C locale: the bytes of a UTF-8 "à" (C3 A0) stay, a
        # lone carriage return is a blank, not a line end.
        self.assertEqual(text_score.normalise_bytes(b"  x\xc3\xa0 y \n\n a\rb\n"), b"x\xc3\xa0 y\na b")


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_main(self, *argv):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = text_score.main(list(argv))
        return status, out.getvalue()

    def test_batch_readings_take_windows_paths_and_line_ends(self):
        output = self.write("out.txt", b"== Z:\\tmp\\a-1.png ==\r\nHello\r\n== /tmp/b.png ==\r\nx\r\ny\r\n")
        self.assertEqual(text_score.batch_readings(output), {"/tmp/a-1.png": "Hello\n", "/tmp/b.png": "x\ny\n"})

    def test_cer_counts_bytes(self):
        reference = self.write("reference.txt", "Café au lait\n".encode())
        reading = self.write("reading.txt", b"Cafe  au lait \n\n")
        # "é" is two bytes: two edits over 13 bytes.
        self.assertEqual(self.run_main("cer", reference, reading), (0, "2 13 15.38\n"))

    def test_invented_in_batch_readings(self):
        for name, text in (("none-blank", b""), ("text-a", b"Open\n")):
            self.write(name + ".png", b"")
            self.write(name + ".txt", text)
        picture = os.path.join(self.dir.name, "%s.png")
        output = self.write("out.txt", (f"== {picture % 'none-blank'} ==\nIl\n"
                                        f"== {picture % 'text-a'} ==\nOpen!\n").encode())
        status, printed = self.run_main("invented", output, picture % "none-blank", picture % "text-a")
        self.assertEqual((status, printed), (0, "3\n"))

    def test_a_picture_without_its_text_is_an_error(self):
        output = self.write("out.txt", f"== {os.path.join(self.dir.name, 'lost.png')} ==\nx\n".encode())
        with self.assertRaises(FileNotFoundError), contextlib.redirect_stdout(io.StringIO()):
            text_score.main(["classes", output])

    def test_bad_command_line_is_refused(self):
        for argv in ([], ["cer", "one"], ["nonsense", "x"]):
            with self.subTest(argv=argv), contextlib.redirect_stderr(io.StringIO()):
                self.assertEqual(self.run_main(*argv)[0], 2)


if __name__ == "__main__":
    unittest.main()
