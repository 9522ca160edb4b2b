#!/usr/bin/env python3
"""Runs each fuzz target for a set time and prints its figures as a table.

Usage: fuzz/run_fuzzers.py BUILD_DIR [SECONDS_PER_TARGET]

Each target starts from its seeds (fuzz/corpus/TARGET) and the corpus it
grew in earlier runs (BUILD_DIR/corpus/TARGET), and keeps what it finds
there. Figures are libFuzzer's own: the average executions per second over
the run, and the coverage (cov: edges, ft: features) of its last status
line. A target that fails a property or meets a sanitizer report stops; its
input is kept in BUILD_DIR/artifacts/ and the script exits with status 1.
"""
import os
import re
import subprocess
import sys
import time

TARGETS = ["fuzz_viewer", "fuzz_test_run", "fuzz_key_decoder"]
SOURCE = os.path.dirname(os.path.abspath(__file__))


def run(build, target, seconds):
    corpus = os.path.join(build, "corpus", target)
    artifacts = os.path.join(build, "artifacts") + os.sep
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(artifacts, exist_ok=True)
    command = [os.path.join(build, target), f"-max_total_time={seconds}", "-print_final_stats=1",
               "-timeout=20", f"-artifact_prefix={artifacts}", corpus, os.path.join(SOURCE, "corpus", target)]
    started = time.monotonic()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    elapsed = time.monotonic() - started
    log = done.stderr
    figures = {"target": target, "seconds": f"{elapsed:.0f}", "ok": done.returncode == 0}
    status = re.findall(r"^#(\d+)\s+\w+\s+cov: (\d+) ft: (\d+) corp: (\d+)/", log, re.M)
    if status:
        figures["cov"], figures["ft"], figures["corpus"] = status[-1][1], status[-1][2], status[-1][3]
    for name in ["number_of_executed_units", "average_exec_per_sec", "new_units_added"]:
        found = re.search(rf"stat::{name}:\s+(\d+)", log)
        figures[name] = found.group(1) if found else "-"
    if not figures["ok"]:
        failure = re.search(r"^PROPERTY FAILED: .*$|^SUMMARY: .*$", log, re.M)
        figures["failure"] = failure.group(0) if failure else f"exit status {done.returncode}"
        saved = re.search(r"Test unit written to (\S+)", log)
        figures["input"] = saved.group(1) if saved else "-"
    return figures


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    print(f"Each target runs {seconds} s (FUZZ_SECONDS), one after the other.", flush=True)
    rows = []
    for target in TARGETS:
        print(f"  {target} ...", flush=True)
        rows.append(run(build, target, seconds))
    header = ["target", "seconds", "executions", "exec/s", "cov", "ft", "corpus", "new", "result"]
    table = [header]
    for r in rows:
        table.append([r["target"], r["seconds"], r["number_of_executed_units"], r["average_exec_per_sec"],
                      r.get("cov", "-"), r.get("ft", "-"), r.get("corpus", "-"), r["new_units_added"],
                      "ok" if r["ok"] else "FAILED"])
    widths = [max(len(row[i]) for row in table) for i in range(len(header))]
    print()
    for n, row in enumerate(table):
        print("  ".join(cell.ljust(w) if i == 0 else cell.rjust(w) for i, (cell, w) in enumerate(zip(row, widths))))
        if n == 0:
            print("  ".join("-" * w for w in widths))
    failed = [r for r in rows if not r["ok"]]
    for r in failed:
        print(f"\n{r['target']}: {r['failure']}\n  input: {r['input']}  (run the target on it to see the report)")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
