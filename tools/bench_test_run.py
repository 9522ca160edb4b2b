#!/usr/bin/env python3
"""Benchmark of a test run of the Linux program on this machine.

1. The DOS requests of the disk probe: runs `korvanek /t` in a pseudo-terminal under
   strace, answers the menu and the description, and counts the reads, writes and
   end-of-file tests (three lseeks each) of the two copy passes by request size.
2. The time of a whole test run split into its probes: the probe benchmark program,
   median of several rounds.
3. The bytes a view run sends the terminal, beside a tight encoding of the viewer
   screen (the screen benchmark program).

Usage: tools/bench_test_run.py [BUILD_DIR]   (default: build)
"""
import collections
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time


def run_traced(program, workdir, log):
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        os.environ["TERM"] = "xterm"
        os.execvp("strace", ["strace", "-f", "-qq", "-o", log,
                             "-e", "trace=openat,read,write,lseek,close,unlink,unlinkat", program, "/t"])
    import fcntl, struct, termios
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def drain(seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    os.read(master, 65536)
                except OSError:
                    return

    drain(1.5)
    os.write(master, b"\r")            # Enter in the menu: class 4
    drain(0.5)
    os.write(master, b"bench run\r")   # the description
    deadline = time.time() + 600
    while time.time() < deadline:
        drain(0.2)
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
    os.kill(pid, 9)
    raise SystemExit("the test run did not end within 10 minutes")


def count_requests(log):
    names = {}
    opened = collections.Counter()
    counts = collections.Counter()
    open_re = re.compile(r'^\d+\s+openat\([^,]+, "([^"]+)", [^)]*\) = (\d+)')
    call_re = re.compile(r'^\d+\s+(read|write|lseek)\((\d+), (?:.*, )?(\d+)(?:, SEEK_\w+)?\)\s+= (-?\d+)')
    for line in open(log, errors="replace"):
        m = open_re.match(line)
        if m:
            name, fd = m.group(1), int(m.group(2))
            if name.endswith(".tmp"):
                opened[name] += 1
                names[fd] = (name, opened[name])
            else:
                names.pop(fd, None)
            continue
        m = call_re.match(line)
        if m and int(m.group(2)) in names:
            call, fd = m.group(1), int(m.group(2))
            name, generation = names[fd]
            size = m.group(3) if call != "lseek" else ""
            counts[(name, generation, call, size)] += 1
    return counts


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    program = os.path.abspath(os.path.join(build, "korvanek"))
    bench = os.path.abspath(os.path.join(build, "probe_bench"))
    if not shutil.which("strace"):
        raise SystemExit("strace is missing: run tools/install_deps.sh test")
    work = tempfile.mkdtemp(prefix="korvanek-bench-")
    try:
        log = os.path.join(work, "strace.log")
        code = run_traced(program, work, log)
        counts = count_requests(log)
        print(f"test run under strace: exit code {code}")
        print("requests on the scratch files (file, opening, call, bytes asked: count):")
        for key in sorted(counts):
            name, generation, call, size = key
            print(f"  {name:13} #{generation} {call:6} {size:>5}: {counts[key]}")
        leftover = [n for n in os.listdir(work) if n.endswith(".tmp")]
        print("scratch files left:", leftover or "none")
        print()
        subprocess.run([bench, "5"], cwd=work, check=True)
        screen_bench = os.path.abspath(os.path.join(build, "screen_bench"))
        if os.path.exists(screen_bench):
            print()
            subprocess.run([screen_bench], cwd=work, check=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
