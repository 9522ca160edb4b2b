#!/usr/bin/env python3
"""Benchmark of korvanek-report, on one core (taskset -c 0).

First 10,000 results files in one folder (in 100 subfolders), reported in
each format: the median wall time of several runs after one warm-up run.
Goal: at most 1 second for the table, CSV and JSON.

Then the HTML page of the same files in headless Chromium, driven over its
DevTools pipe: the time from the start of the load to the first frame painted
after the load event, from a click on a heading to the first frame painted
after it, and from a click on "Zobrazit vsechny radky" (all 10,000 rows) to
the first frame painted after it. Goal: a load in at most 1.5 s, each sort in
at most 0.3 s, all rows in at most 0.5 s.

Last 100,000 results files: each format against `cat` of the same files
(find | xargs cat into a file), run in turns, and the median of the ratios of
their times; the peak resident memory of each format per machine. Goal:
every format within 1.5 times the time of cat, at most 2.5 KB a machine.

Usage: tools/bench_report.py [--page] [BUILD_DIR] [RUNS] [LARGE_RUNS]   (defaults: build, 7, 3)
--page: only the page in Chromium (the formats' runs left out).
"""
import fcntl
import json
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

FILES = 10_000
GOAL_SECONDS = 1.0
LARGE_FILES = 100_000
CAT_RATIO_GOAL = 1.5
BYTES_PER_MACHINE_GOAL = 2500


def results_file(rng, index):
    description = f"PC {index:05d}, lab {index // 30}, {rng.choice(['486 DX/33', 'P133', 'K6-2 350', 'P II 400'])}"
    description = description.encode("ascii")
    flags = bytes(rng.randrange(2) for _ in range(256))
    oem = rng.choice([b"S3 Incorporated. Trio64", b"Tseng Labs ET4000", b"Cirrus Logic GD542x", b""])
    block = struct.pack("<BBHHHHHi", 2, 0, rng.randrange(65536), rng.randrange(65536), 640,
                        rng.randrange(65536), rng.randrange(65536), rng.choice([512, 1024, 2048, 4096]))
    block += bytes([len(oem)]) + oem.ljust(255, b"\0")
    block += struct.pack("<Hiiiii", rng.choice([0x0102, 0x0200, 0x0300]), rng.randrange(1 << 31),
                         rng.randrange(1 << 31), rng.randrange(1 << 20), rng.randrange(1 << 24),
                         rng.randrange(1 << 24))
    data = bytes([rng.randrange(1, 5), len(description)]) + description.ljust(254, b"\0") + flags + block
    assert len(data) == 806
    return data


def make_lab(lab, count):
    """count results files in 100 subfolders of lab."""
    rng = random.Random(806)
    for index in range(count):
        folder = os.path.join(lab, f"room{index % 100:02d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"M{index:05d}.RES"), "wb") as f:
            f.write(results_file(rng, index))


def timed(command):
    """The wall time of a command in s and its peak resident memory in bytes."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{' '.join(command)} ended with {process.returncode}: {stderr.decode()}")
    return elapsed, usage.ru_maxrss * 1024


PAGE_LOAD_GOAL_SECONDS = 1.5
PAGE_SORT_GOAL_SECONDS = 0.3
PAGE_ALL_ROWS_GOAL_SECONDS = 0.5
# Headings clicked, in turn: texts and numbers, each direction; each found
# by its text among the page's headings.
SORT_CLICKS = [("Soubor", "file"), ("Popis", "description"), ("Vykon hlavniho procesoru", "CPU score"),
               ("Vykon hlavniho procesoru", "CPU score, turned"),
               ("Prenosova rychlost HDD po bytech", "disk byte rate"), ("Vyrobce VGA / BIOS", "VGA maker")]

# Run before the page's own scripts: the time of the first frame painted
# after the load event, in ms since the navigation started.
PAINT_WATCH = """addEventListener("load", function () {
  requestAnimationFrame(function () { setTimeout(function () { window.benchPainted = performance.now(); }, 0); });
});"""

# A click on heading COLUMN; resolves to the ms until the next frame is painted.
SORT_CLICK = """new Promise(function (done) {
  var head = document.getElementById("machines").tHead.rows[0].cells[COLUMN];
  var start = performance.now();
  head.click();
  requestAnimationFrame(function () { setTimeout(function () { done(performance.now() - start); }, 0); });
})"""


# A click on the table's "Zobrazit vsechny radky"; resolves to the ms until
# the next frame is painted and the rows then in the table.
SHOW_ALL_CLICK = """new Promise(function (done) {
  var button = document.getElementById("machines-all");
  var start = performance.now();
  button.click();
  requestAnimationFrame(function () { setTimeout(function () {
    done([performance.now() - start, document.getElementById("machines").querySelectorAll("tbody tr").length]);
  }, 0); });
})"""


class Chromium:
    """Headless Chromium on a DevTools pipe (fd 3 to it, fd 4 from it)."""

    def __init__(self, program, profile):
        to_child, self.to_browser = os.pipe()
        self.from_browser, from_child = os.pipe()
        # Out of the way of 3 and 4, which the child gets them as.
        to_child, from_child = fcntl.fcntl(to_child, fcntl.F_DUPFD, 10), fcntl.fcntl(from_child, fcntl.F_DUPFD, 10)

        def wire():
            os.dup2(to_child, 3)
            os.dup2(from_child, 4)

        self.process = subprocess.Popen(
            [program, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--remote-debugging-pipe",
             "--user-data-dir=" + profile, "--window-size=1280,900", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=wire, pass_fds=(3, 4))
        for fd in (to_child, from_child):
            os.close(fd)
        self.next_id = 0
        self.pending = b""
        self.events = []

    def receive(self):
        while b"\0" not in self.pending:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise SystemExit("chromium closed its DevTools pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise SystemExit(f"chromium: {method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def wait_event(self, method):
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self.receive())

    def evaluate(self, session, expression):
        result = self.call("Runtime.evaluate", session, expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise SystemExit(f"page script failed: {result['exceptionDetails']}")
        return result["result"]["value"]

    def close(self):
        try:
            self.call("Browser.close")
        except (SystemExit, OSError):
            pass
        self.process.wait(timeout=30)


def page_timings(chromium_program, page, work, runs):
    """The load times, the sort times (per click) and the times of showing
    all rows of runs loads of page, in s."""
    browser = Chromium(chromium_program, os.path.join(work, "profile"))
    try:
        target = browser.call("Target.createTarget", url="about:blank")["targetId"]
        session = browser.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        browser.call("Page.enable", session)
        browser.call("Page.addScriptToEvaluateOnNewDocument", session, source=PAINT_WATCH)
        loads, sorts, all_rows = [], [[] for _ in SORT_CLICKS], []
        for run in range(runs + 1):
            browser.events.clear()
            browser.call("Page.navigate", session, url="file://" + page)
            browser.wait_event("Page.loadEventFired")
            painted = browser.evaluate(session, """new Promise(function (done) {
              (function wait() { window.benchPainted ? done(window.benchPainted) : setTimeout(wait, 5); })();
            })""")
            headings = browser.evaluate(session, """Array.prototype.map.call(
                document.getElementById("machines").tHead.rows[0].cells, function (h) { return h.textContent; })""")
            for i, (heading, _) in enumerate(SORT_CLICKS):
                if heading not in headings:
                    raise SystemExit(f"the page has no column {heading!r} (its headings: {headings})")
                column = headings.index(heading)
                elapsed = browser.evaluate(session, SORT_CLICK.replace("COLUMN", str(column)))
                if run > 0:
                    sorts[i].append(elapsed / 1000)
            elapsed, rows = browser.evaluate(session, SHOW_ALL_CLICK)
            if rows != FILES:
                raise SystemExit(f"the table has {rows} rows after Zobrazit vsechny radky, not {FILES}")
            if run > 0:
                loads.append(painted / 1000)
                all_rows.append(elapsed / 1000)
        return loads, sorts, all_rows
    finally:
        browser.close()


def large_lab(program, pin, work, runs):
    """Each format of LARGE_FILES files against cat; False when a goal is missed."""
    lab = os.path.join(work, "large")
    make_lab(lab, LARGE_FILES)
    output = os.path.join(work, "large-out")
    cat = pin + ["sh", "-c", 'find "$1" -type f -print0 | xargs -0 cat > "$2"', "cat", lab, output]
    print(f"korvanek-report on {LARGE_FILES:,} results files against cat of them (find | xargs cat > file), "
          f"{'one core' if pin else 'unpinned'}, run in turns, median of {runs} runs after a warm-up:")
    print(f"  {'format':<8} {'median s':>9} {'cat s':>7} {'ratio':>6} {'min':>5} {'max':>5} "
          f"{'peak RSS':>10} {'per machine':>12} {'output':>10}  goal")
    met = True
    for name in ["table", "csv", "json", "html", "xlsx"]:
        command = pin + [program, "--format", name, "-o", output, lab]
        times, cats, ratios, peak = [], [], [], 0
        for run in range(runs + 1):
            cat_seconds, _ = timed(cat)
            seconds, rss = timed(command)
            if run > 0:
                times.append(seconds)
                cats.append(cat_seconds)
                ratios.append(seconds / cat_seconds)
            peak = max(peak, rss)
        ratio = statistics.median(ratios)
        per_machine = peak / LARGE_FILES
        ok = ratio <= CAT_RATIO_GOAL and per_machine <= BYTES_PER_MACHINE_GOAL
        met &= ok
        print(f"  {name:<8} {statistics.median(times):9.3f} {statistics.median(cats):7.3f} {ratio:5.2f}x "
              f"{min(ratios):5.2f} {max(ratios):5.2f} {peak / 1e6:7.1f} MB {per_machine / 1000:8.2f} KB "
              f"{os.path.getsize(output) / 1e6:7.1f} MB  {'met' if ok else 'MISSED'}")
    print(f"  goal: every format within {CAT_RATIO_GOAL}x the time of cat, "
          f"at most {BYTES_PER_MACHINE_GOAL / 1000} KB of memory a machine")
    shutil.rmtree(lab, ignore_errors=True)
    return met


def formats(program, pin, lab, reference, work, runs, large_runs):
    """Each format of the 10,000 files, then the 100,000 against cat; True when a goal is missed."""
    print(f"korvanek-report on {FILES:,} results files, {'one core (taskset -c 0)' if pin else 'unpinned'}, "
          f"median of {runs} runs after a warm-up:")
    print(f"  {'format':<22} {'median s':>9} {'min s':>7} {'max s':>7} {'output':>11}  goal")
    failed = False
    for name, arguments, goal in [
        ("table", ["--format", "table"], True),
        ("csv", ["--format", "csv"], True),
        ("json", ["--format", "json"], True),
        ("table --reference", ["--format", "table", "--reference", reference], True),
        ("csv --where --group-by", ["--format", "csv", "--where", "cpuScore>1000", "--group-by", "folder"], True),
        ("xlsx", ["--format", "xlsx"], False),
        ("html", ["--format", "html"], False),
    ]:
        output = os.path.join(work, "out")
        command = pin + [program] + arguments + ["-o", output, lab]
        times = []
        for run in range(runs + 1):
            start = time.perf_counter()
            done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
            if done.returncode != 0:
                raise SystemExit(f"{' '.join(command)} ended with {done.returncode}: {done.stderr.decode()}")
            if run > 0:
                times.append(elapsed)
        median = statistics.median(times)
        verdict = ("met" if median <= GOAL_SECONDS else "MISSED") if goal else "-"
        failed |= goal and median > GOAL_SECONDS
        print(f"  {name:<22} {median:9.3f} {min(times):7.3f} {max(times):7.3f} "
              f"{os.path.getsize(output) / 1e6:9.1f} MB  {verdict}")
    print(f"  goal: at most {GOAL_SECONDS:.0f} s for table, csv and json")
    failed |= not large_lab(program, pin, work, large_runs)
    return failed


def main():
    arguments = sys.argv[1:]
    page_only = "--page" in arguments
    arguments = [argument for argument in arguments if argument != "--page"]
    build = arguments[0] if len(arguments) > 0 else "build"
    runs = int(arguments[1]) if len(arguments) > 1 else 7
    large_runs = int(arguments[2]) if len(arguments) > 2 else 3
    program = os.path.join(build, "korvanek-report")
    if not os.access(program, os.X_OK):
        raise SystemExit(f"{program} not found (make build)")
    pin = ["taskset", "-c", "0"] if shutil.which("taskset") else []
    work = tempfile.mkdtemp(prefix="korvanek-bench-report-")
    try:
        lab = os.path.join(work, "lab")
        make_lab(lab, FILES)
        reference = os.path.join(lab, "room00", "M00000.RES")
        failed = False
        if not page_only:
            failed = formats(program, pin, lab, reference, work, runs, large_runs)

        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if chromium is None:
            print("  the page in Chromium: not measured, chromium is missing (tools/install_deps.sh)")
            return 1
        page = os.path.join(work, "page.html")
        subprocess.run([program, "--format", "html", "-o", page, lab], check=True)
        loads, sorts, all_rows = page_timings(chromium, page, work, runs)
        print(f"the page of {FILES:,} results files in headless Chromium ({os.path.getsize(page) / 1e6:.1f} MB, "
              f"1280 px wide), median of {runs} loads after a warm-up:")
        print(f"  {'step':<40} {'median s':>9} {'min s':>7} {'max s':>7}  goal")
        rows = [("load, to the first frame painted", loads, PAGE_LOAD_GOAL_SECONDS)]
        rows += [(f"sort by {name}", times, PAGE_SORT_GOAL_SECONDS) for (_, name), times in zip(SORT_CLICKS, sorts)]
        rows.append((f"all {FILES:,} rows (Zobrazit vsechny radky)", all_rows, PAGE_ALL_ROWS_GOAL_SECONDS))
        for name, times, goal in rows:
            median = statistics.median(times)
            failed |= median > goal
            print(f"  {name:<40} {median:9.3f} {min(times):7.3f} {max(times):7.3f}  "
                  f"{'met' if median <= goal else 'MISSED'}")
        print(f"  goal: a load in at most {PAGE_LOAD_GOAL_SECONDS} s, each sort in at most {PAGE_SORT_GOAL_SECONDS} s, "
              f"all rows in at most {PAGE_ALL_ROWS_GOAL_SECONDS} s")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
