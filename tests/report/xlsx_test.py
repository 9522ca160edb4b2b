#!/usr/bin/env python3
"""korvanek-report --format xlsx against its own CSV (--csv-raw, the texts
byte for byte): the workbook read back with openpyxl (cell types and number
formats, the headings with units, the frozen heading, the autofilter, the
column widths, the page setup, the summary sheet) and converted to CSV by
LibreOffice headless, every value equal to the CSV's.

Usage: xlsx_test.py KORVANEK_REPORT MAKE_RESULT_FILE SOFFICE
"""
import csv
import datetime
import io
import os
import subprocess
import sys
import tempfile
import unittest

import openpyxl

REPORT, MAKE_FILE, SOFFICE = sys.argv[1:4]
del sys.argv[1:4]

# Machines with texts a spreadsheet would take for something else: formulas,
# numbers with leading zeros, a date, a separator, CP437 control glyphs.
MACHINES = [
    ("lab/xt/PC1.RES", ["--cpu-class", "1", "--detected-cpu", "0", "--description", "=1+1", "--cpu-score", "900",
                        "--disk-byte-rate", "2000", "--disk-block-rate", "90000", "--modes", ""]),
    ("lab/xt/PC2.RES", ["--cpu-class", "1", "--detected-cpu", "0", "--description", "+SUM(A1:A9)",
                        "--cpu-score", "1101", "--disk-byte-rate", "0"]),
    ("lab/386/DX40.RES", ["--cpu-class", "2", "--description", "0123", "--cpu-score", "60000",
                          "--disk-byte-rate", "0", "--disk-block-rate", "0", "--oem", "@cmd|x"]),
    ("lab/p5/P133.RES", ["--description", "1.2.2026; \\x1b[2J \\x01", "--modes", "0x101,0x103",
                         "--video-memory-kb", "-2147483648", "--disk-capacity", "-1"]),
    ("lab/p5/P200.RES", ["--description", "-2", "--cpu-score", "2000000", "--vesa-version", "0x0110"]),
]


TEXT_COLUMNS = {"file", "machineDescription", "vesaModeFlags", "vesaOemName", "group", "selectedCpuClassName",
                "detectedCpuName", "detectedNpuName"}
DATE_COLUMNS = {"fileDate"}
# The files' dates, as the CSV's ISO 8601 texts and the workbook's date cells have them.
FILE_TIME = 1798898592  # 2027-01-02 14:03:12 UTC
FILE_DATE = "2027-01-02T14:03:12+00:00"


def run(*arguments, cwd):
    done = subprocess.run([REPORT, *arguments], cwd=cwd, capture_output=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"korvanek-report {' '.join(arguments)}: {done.returncode} {done.stderr.decode()}")
    return done.stdout


def parse_csv(data):
    return list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))


def same_value(cell, text):
    """A spreadsheet value and a CSV field are the same: numbers as numbers,
    a date cell as its ISO 8601 text."""
    if text == "":
        return cell is None
    if isinstance(cell, datetime.datetime):
        return cell.isoformat() + "+00:00" == text
    if isinstance(cell, str):
        return cell == text
    try:
        return isinstance(cell, (int, float)) and not isinstance(cell, bool) and float(cell) == float(text)
    except ValueError:
        return False


class XlsxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        for path, options in MACHINES:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            subprocess.run([sys.executable, MAKE_FILE, *options, os.path.join(root, path)], check=True)
            os.utime(os.path.join(root, path), (FILE_TIME, FILE_TIME))
        cls.root = root
        os.environ["TZ"] = "UTC0"  # the dates as they are written, for the programs run
        common = ["--reference", "lab/p5/P133.RES", "--group-by", "folder", "lab"]
        cls.csv = parse_csv(run("--format", "csv", "--csv-raw", *common, cwd=root))
        run("--format", "xlsx", "-o", "report.xlsx", *common, cwd=root)
        cls.workbook = openpyxl.load_workbook(os.path.join(root, "report.xlsx"))
        # The CSV's two kinds of record, apart.
        heading = cls.csv[0]
        split = heading.index("group")
        cls.machine_rows = [row[1:split] for row in [heading] + [r for r in cls.csv if r[0] == "machine"]]
        cls.group_rows = [row[split:] for row in [heading] + [r for r in cls.csv if r[0] == "group"]]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_sheets_hold_the_csv_values_with_their_types(self):
        self.assertEqual(self.workbook.sheetnames, ["Stroje", "Souhrn"])
        for sheet, rows in ((self.workbook["Stroje"], self.machine_rows), (self.workbook["Souhrn"], self.group_rows)):
            cells = [list(row) for row in sheet.iter_rows()]
            self.assertEqual(len(cells), len(rows), sheet.title)
            names = rows[0]
            for r, (cell_row, csv_row) in enumerate(zip(cells, rows)):
                self.assertEqual(len(cell_row), len(csv_row), f"{sheet.title} row {r}")
                if r == 0:
                    continue  # the headings: below
                for cell, text, name in zip(cell_row, csv_row, names):
                    self.assertTrue(same_value(cell.value, text), f"{sheet.title} {cell.coordinate}: {cell.value!r} vs {text!r}")
                    if text != "":
                        # A text is a text cell, never a formula; a number a number cell.
                        kind = "s" if isinstance(cell.value, str) else "d" if name in DATE_COLUMNS else "n"
                        self.assertEqual(cell.data_type, kind, cell.coordinate)
                    if isinstance(cell.value, int) and not name.endswith("Ratio"):
                        self.assertEqual(cell.number_format, "#,##0", f"{cell.coordinate}: thousands grouped")
                    if name in DATE_COLUMNS:
                        self.assertEqual(cell.number_format, "yyyy-mm-dd hh:mm:ss", cell.coordinate)
            # Each column holds one kind: the layout's numbers are numbers, the file's date a date.
            for index, column in enumerate(sheet.iter_cols(min_row=2)):
                kinds = {type(cell.value).__name__ for cell in column if cell.value is not None}
                name = names[index]
                if name in TEXT_COLUMNS:
                    self.assertEqual(kinds, {"str"}, f"{sheet.title} {name}")
                elif name in DATE_COLUMNS:
                    self.assertEqual(kinds, {"datetime"}, f"{sheet.title} {name}")
                else:
                    self.assertLessEqual(kinds, {"int", "float"}, f"{sheet.title} {name}")

    def test_headings_are_labels_with_units_and_rows_are_labelled(self):
        machines = [cell.value for cell in self.workbook["Stroje"][1]]
        names = self.machine_rows[0]
        expected = {"file": "Soubor", "fileDate": "Datum souboru", "selectedCpuClass": "Udany typ CPU (kod)",
                    "selectedCpuClassName": "Udany typ CPU", "diskCapacity": "Kapacita aktualniho disku (B)",
                    "diskByteRate": "Prenosova rychlost HDD po bytech (B/s)",
                    "cpuScore": "Vykon hlavniho procesoru (jednotek)", "xmsTotalKb": "Velikost pameti XMS (kB)",
                    "cpuScoreRatio": "Vykon hlavniho procesoru (pomer)"}
        for name, heading in expected.items():
            self.assertEqual(machines[names.index(name)], heading)
        summary = self.workbook["Souhrn"]
        self.assertEqual([cell.value for cell in summary[1]][:3],
                         ["Adresar", "Pocet stroju", "Vykon hlavniho procesoru zmereno (stroju)"])
        self.assertEqual(summary["D1"].value, "Vykon hlavniho procesoru min (jednotek)")
        # Every heading is a label, the spread's too, none a bare column name.
        headings = [cell.value for cell in summary[1]]
        self.assertEqual(headings[6:8], ["Vykon hlavniho procesoru sm. odch. (jednotek)",
                                         "Vykon hlavniho procesoru max/min (x)"])
        self.assertEqual(headings[-2:], ["Prenosova rychlost HDD po KB sm. odch. (B/s)",
                                         "Prenosova rychlost HDD po KB max/min (x)"])
        for heading in headings:
            self.assertRegex(heading, r"^[A-Z]", heading)
        self.assertEqual([row[0].value for row in summary.iter_rows(min_row=2)], ["lab/386", "lab/p5", "lab/xt"])
        # Without --group-by the one row says it is all machines.
        run("--format", "xlsx", "-o", "all.xlsx", "lab", cwd=self.root)
        whole = openpyxl.load_workbook(os.path.join(self.root, "all.xlsx"))["Souhrn"]
        self.assertEqual([whole["A1"].value, whole["A2"].value, whole["B2"].value], ["Skupina", "Vsechny stroje", 5])

    def test_pages_are_landscape_one_page_wide_with_the_headings_on_each(self):
        for sheet in self.workbook:
            self.assertEqual(sheet.page_setup.orientation, "landscape", sheet.title)
            self.assertTrue(sheet.sheet_properties.pageSetUpPr.fitToPage, sheet.title)
            self.assertIn(sheet.page_setup.fitToWidth, (None, 1), sheet.title)  # 1 is the default, left out
            self.assertEqual(sheet.page_setup.fitToHeight, 0, sheet.title)
            self.assertIn(sheet.print_title_rows, ("1:1", "$1:$1"), sheet.title)

    def test_texts_that_look_like_formulas_or_numbers_stay_texts(self):
        sheet = self.workbook["Stroje"]
        description = self.machine_rows[0].index("machineDescription")
        descriptions = [row[description].value for row in sheet.iter_rows(min_row=2)]
        for text in ("=1+1", "+SUM(A1:A9)", "0123", "-2"):
            self.assertIn(text, descriptions)
        rate = self.machine_rows[0].index("diskByteRate")
        rates = {row[0].value: row[rate].value for row in sheet.iter_rows(min_row=2)}
        self.assertIsNone(rates["lab/386/DX40.RES"], "a rate not measured is an empty cell")
        self.assertEqual(rates["lab/xt/PC1.RES"], 2000)

    def test_heading_frozen_autofilter_and_widths(self):
        for sheet in self.workbook:
            self.assertEqual(sheet.freeze_panes, "A2", sheet.title)
            last = sheet.cell(row=sheet.max_row, column=sheet.max_column).coordinate
            self.assertEqual(sheet.auto_filter.ref, f"A1:{last}", sheet.title)
            for column in sheet.iter_cols(min_row=2):
                widest = max([len(str(cell.value)) for cell in column if cell.value is not None] + [0])
                width = sheet.column_dimensions[column[0].column_letter].width
                self.assertGreaterEqual(width, min(widest, 60), f"{sheet.title} {column[0].column_letter}")
                self.assertLessEqual(width, 63, f"{sheet.title} {column[0].column_letter}")

    def test_libreoffice_reads_every_value_as_the_csv_has_it(self):
        profile = os.path.join(self.root, "profile")
        out = os.path.join(self.root, "converted")
        # All sheets (-1), each to a file of its own, UTF-8 (76), comma and quotes.
        done = subprocess.run([SOFFICE, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                               "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                               "--outdir", out, os.path.join(self.root, "report.xlsx")],
                              capture_output=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        for name, rows in (("Stroje", self.machine_rows), ("Souhrn", self.group_rows)):
            with open(os.path.join(out, f"report-{name}.csv"), "rb") as converted:
                got = parse_csv(converted.read())
            self.assertEqual(len(got), len(rows), name)
            for r, (got_row, csv_row) in enumerate(zip(got, rows)):
                self.assertEqual(len(got_row), len(csv_row), f"{name} row {r}: {got_row}")
                if r == 0:
                    continue  # the workbook's headings are labels
                for g, text, column in zip(got_row, csv_row, rows[0]):
                    if column in DATE_COLUMNS:
                        self.assertEqual(g.replace(" ", "T") + "+00:00", text, f"{name} row {r}")
                        continue
                    if g.replace("\u00a0", "").replace(" ", "").replace(",", "").lstrip("-").isdigit():
                        g = g.replace("\u00a0", "").replace(" ", "").replace(",", "")  # shown grouped
                    try:
                        equal = float(g) == float(text)
                    except ValueError:
                        equal = g == text
                    self.assertTrue(equal, f"{name} row {r}: {g!r} vs {text!r}")


if __name__ == "__main__":
    unittest.main()
