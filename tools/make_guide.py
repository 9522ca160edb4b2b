#!/usr/bin/env python3
"""Writes KORVANEK.TXT, the technician's guide read on the PC itself
(TYPE KORVANEK.TXT | MORE), from README.md's user sections.

The sections are the parts of README.md between the lines
"<!-- guide -->" and "<!-- /guide -->"; Debian's pandoc renders them as
plain text of 78 columns. The guide is code page 437 with CR LF line ends:
the few typographic characters README uses are spelt the way CP437 can,
and anything else outside CP437, or a line longer than 78 columns, fails
with the line named, so that README stays the one source.

  tools/make_guide.py README.md VERSION OUT.TXT
"""
import subprocess
import sys

COLUMNS = 78
BEGIN, END = "<!-- guide -->", "<!-- /guide -->"

# Characters README may hold that CP437 lacks, as a DOS text spells them;
# each stands for one column, so pandoc's line breaks stay within 78.
SPELLINGS = {
    "\u2014": "-",   # em dash
    "\u2013": "-",   # en dash
    "\u00d7": "x",   # multiplication sign
    "\u2019": "'",
    "\u2018": "'",
    "\u201c": '"',
    "\u201d": '"',
    "\u00a0": " ",
}


def fail(message):
    print("make_guide: " + message, file=sys.stderr)
    sys.exit(1)


def guide_sections(readme_text):
    """The lines of every region between the markers, one blank line between regions."""
    regions, inside, current = [], False, []
    for number, line in enumerate(readme_text.splitlines(), 1):
        mark = line.strip()
        if mark == BEGIN:
            if inside:
                fail("README.md:%d: %s inside a guide region" % (number, BEGIN))
            inside, current = True, []
        elif mark == END:
            if not inside:
                fail("README.md:%d: %s without %s" % (number, END, BEGIN))
            inside = False
            regions.append("\n".join(current))
        elif inside:
            current.append(line)
    if inside:
        fail("README.md: a guide region is not closed by " + END)
    if not regions:
        fail("README.md holds no guide region (%s ... %s)" % (BEGIN, END))
    return "\n\n".join(regions) + "\n"


def main():
    if len(sys.argv) != 4:
        fail("usage: make_guide.py README.md VERSION OUT.TXT")
    readme, version, output = sys.argv[1:]
    with open(readme, encoding="utf-8") as f:
        markdown = guide_sections(f.read())
    title = "KORVANEK %s - the technician's guide" % version
    heading = "%s\n%s\n\nRead it on the PC: TYPE KORVANEK.TXT | MORE\n\n" % (title, "=" * len(title))
    try:
        plain = subprocess.run(["pandoc", "-f", "gfm", "-t", "plain", "--columns=%d" % COLUMNS],
                               input=markdown, capture_output=True, text=True, check=True).stdout
    except FileNotFoundError:
        fail("pandoc is missing (Debian package pandoc; make deps installs it)")
    except subprocess.CalledProcessError as error:
        fail("pandoc failed: " + error.stderr.strip())
    lines = (heading + plain).splitlines()
    encoded = []
    for number, line in enumerate(lines, 1):
        line = "".join(SPELLINGS.get(c, c) for c in line).rstrip()
        if len(line) > COLUMNS:
            fail("line %d is %d columns (at most %d): %s" % (number, len(line), COLUMNS, line))
        try:
            encoded.append(line.encode("cp437"))
        except UnicodeEncodeError as error:
            fail("line %d holds %r, which code page 437 lacks: %s"
                 % (number, line[error.start], line))
    with open(output, "wb") as f:
        f.write(b"\r\n".join(encoded) + b"\r\n")


if __name__ == "__main__":
    main()
