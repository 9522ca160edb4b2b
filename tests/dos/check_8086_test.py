#!/usr/bin/env python3
"""tools/check_8086.py finds what an 8086 lacks: in a copy of KORVANEK.EXE,
one instruction of the CPU score's busy loop is replaced by one of the same
length that a later processor has, and the check must fail, naming the
instruction, its address and the function (CpuBusyLoop); a busy loop of
another pass count fails it too. The unchanged EXE passes.

Usage: check_8086_test.py KORVANEK.EXE KORVANEK.map (exit 77 when missing)."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "tools", "check_8086.py")
# B9 0004 mov cx,1024 / 51 push cx / B9 FFFF mov cx,65535 / 90 nop / E2 FD / 59 / E2 F6
LOOP = bytes.fromhex("B9000451B9FFFF90E2FD59E2F6")

# (what, offset in LOOP, replacement bytes, text the check must print)
CASES = [
    ("66h prefix", 4, "66 90 90", "66h operand-size prefix"),
    ("FS prefix", 4, "64 90 90", "FS prefix"),
    ("0Fh opcode (PUSH FS)", 4, "0F A0 90", "0Fh two-byte opcode"),
    ("PUSHA", 7, "60", "PUSHA"),
    ("LEAVE", 7, "C9", "LEAVE"),
    ("INSB", 7, "6C", "INS"),
    ("shift by 2", 4, "C1 E0 02", "shift/rotate by an immediate count"),
    ("PUSH immediate", 4, "6A 01 90", "PUSH immediate"),
    ("IMUL immediate", 4, "6B C0 03", "IMUL with an immediate"),
    ("MOV to FS", 8, "8E E0", "MOV to or from FS/GS"),
    ("2048 passes", 0, "B9 00 08", "the busy loop is not exactly"),
]


def RunCheck(exe, map_path):
    run = subprocess.run([sys.executable, CHECK, exe, map_path], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    if not os.path.exists(exe) or not os.path.exists(map_path):
        print("%s or %s is missing: make dos builds them" % (exe, map_path))
        return 77
    original = open(exe, "rb").read()
    if original.count(LOOP) != 1:
        print("the busy loop is not once in %s" % exe)
        return 1
    where = original.index(LOOP)
    failures = []
    code, out = RunCheck(exe, map_path)
    if code != 0:
        failures.append("the EXE as built fails the check:\n" + out)
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "KORVANEK.EXE")
        shutil.copy(map_path, os.path.join(work, "KORVANEK.map"))
        for what, offset, replacement, text in CASES:
            patched = bytearray(original)
            new = bytes.fromhex(replacement.replace(" ", ""))
            patched[where + offset:where + offset + len(new)] = new
            open(copy, "wb").write(patched)
            code, out = RunCheck(copy, os.path.join(work, "KORVANEK.map"))
            fault_lines = [line for line in out.splitlines() if text in line]
            if code != 1:
                failures.append("%s: exit code %d, not 1" % (what, code))
            elif not fault_lines:
                failures.append("%s: no line names '%s':\n%s" % (what, text, out))
            elif offset != 0 and not any("CpuBusyLoop" in line and ":" in line for line in fault_lines):
                failures.append("%s: the fault names no address in CpuBusyLoop: %s" % (what, fault_lines))
            else:
                print("%-22s caught: %s" % (what, fault_lines[0].strip()))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
