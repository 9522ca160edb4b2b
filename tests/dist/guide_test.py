#!/usr/bin/env python3
"""KORVANEK.TXT, the technician's guide (tools/make_guide.py): the guide
made from README.md is CP437 text with CR LF line ends, at most 78 columns,
with the sections a technician needs; README text the guide cannot hold
fails the build with the line named.

  guide_test.py SCRATCH_PARENT
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAKE_GUIDE = os.path.join(REPO, "tools", "make_guide.py")
SCRATCH = sys.argv.pop(1) if len(sys.argv) > 1 else None


def make_guide(readme_text, workdir):
    readme = os.path.join(workdir, "README.md")
    output = os.path.join(workdir, "KORVANEK.TXT")
    with open(readme, "w", encoding="utf-8") as f:
        f.write(readme_text)
    if os.path.exists(output):
        os.remove(output)
    result = subprocess.run([sys.executable, MAKE_GUIDE, readme, "9.8.7", output],
                            capture_output=True, text=True)
    if not os.path.exists(output):
        return result, None
    with open(output, "rb") as f:
        return result, f.read()


class GuideTest(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="guide-test.", dir=SCRATCH)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.workdir])

    def test_guide_from_readme(self):
        with open(os.path.join(REPO, "README.md"), encoding="utf-8") as f:
            result, data = make_guide(f.read(), self.workdir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data[:-2].split(b"\r\n")
        for number, line in enumerate(lines, 1):
            self.assertNotIn(b"\r", line, "line %d: a CR without LF" % number)
            self.assertNotIn(b"\n", line, "line %d: an LF without CR" % number)
            self.assertFalse(re.search(rb"[\x00-\x1f\x7f]", line), "line %d: a control byte" % number)
            self.assertLessEqual(len(line), 78, "line %d is %d columns" % (number, len(line)))
        text = data.decode("cp437")
        self.assertTrue(text.startswith("KORVANEK 9.8.7 - the technician's guide\r\n"))
        for needed in ("TYPE KORVANEK.TXT | MORE", "On a real PC", "A:KORVANEK /T", "12 MB free",
                       "How long a test run takes", "8088, 4.77 MHz", "What the figures mean",
                       "What the screens say", "Vysledky ulozeny do souboru"):
            self.assertIn(needed, text)
        # What a technician must know to lose no results, wherever the lines break.
        words = " ".join(text.split())
        for needed in ("DOS 3.0 or later", "Program vyzaduje DOS 3.0 nebo novejsi",
                       "N keeps it and saves the new results under another name",
                       "Collecting the files of a room", "into a folder of its own", "COPY /-Y"):
            self.assertIn(needed, words)
        # Only README's user sections: not the build or the report.
        for left_out in ("make test", "korvanek-report --format", "Folders"):
            self.assertNotIn(left_out, text)

    def test_readme_text_the_guide_takes_or_refuses(self):
        body = "<!-- guide -->\n## Steps\n\n%s\n<!-- /guide -->\nnot in the guide\n"
        cases = [
            # README text, the bytes it must give or the message it must fail with
            ("A PC \u2014 an XT, 8 \u00d7 2.", b"A PC - an XT, 8 x 2.", None),
            ("Caf\u00e9 \u2591 \u00bd", "Caf\u00e9 \u2591 \u00bd".encode("cp437"), None),
            ("An arrow \u2192 here.", None, "code page 437 lacks"),
            # pandoc indents a code block by 4: 75 characters make 79 columns.
            ("```\n" + "x" * 75 + "\n```", None, "is 79 columns"),
            ("```\n" + "x" * 74 + "\n```", b"    " + b"x" * 74, None),
        ]
        for markdown, expected, message in cases:
            with self.subTest(markdown=markdown):
                result, data = make_guide(body % markdown, self.workdir)
                if message is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn(expected + b"\r\n", data)
                    self.assertNotIn(b"not in the guide", data)
                else:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(message, result.stderr)
                    self.assertIsNone(data, "no guide is written when it fails")

    def test_guide_regions_must_be_marked(self):
        cases = [
            ("# README\nno markers\n", "holds no guide region"),
            ("<!-- guide -->\nopen\n", "not closed"),
            ("text\n<!-- /guide -->\n", "without"),
        ]
        for readme, message in cases:
            with self.subTest(readme=readme):
                result, data = make_guide(readme, self.workdir)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertIsNone(data)


if __name__ == "__main__":
    unittest.main()
