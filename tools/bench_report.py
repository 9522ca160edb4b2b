#!/usr/bin/env python3
"""Benchmark of korvanek-report: 10,000 results files in one folder (in 100
subfolders), reported in each format, on one core (taskset -c 0); the median
wall time of several runs after one warm-up run. Goal: at most 1 second for
the table, CSV and JSON.

Usage: tools/bench_report.py [BUILD_DIR] [RUNS]   (defaults: build, 7)
"""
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


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    program = os.path.join(build, "korvanek-report")
    if not os.access(program, os.X_OK):
        raise SystemExit(f"{program} not found (make build)")
    pin = ["taskset", "-c", "0"] if shutil.which("taskset") else []
    work = tempfile.mkdtemp(prefix="korvanek-bench-report-")
    try:
        rng = random.Random(806)
        lab = os.path.join(work, "lab")
        for index in range(FILES):
            folder = os.path.join(lab, f"room{index % 100:02d}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"M{index:05d}.RES"), "wb") as f:
                f.write(results_file(rng, index))
        reference = os.path.join(lab, "room00", "M00000.RES")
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
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
