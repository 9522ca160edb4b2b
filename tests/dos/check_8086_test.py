#!/usr/bin/env python3
"""tools/check_8086.py finds what an 8086 lacks and what it would run wrongly:
in a copy of KORVANEK.EXE, a few bytes are replaced by an instruction of the
same length or shorter (the rest NOPs), and the check must fail, naming the
fault, its address and the function it lies in. One case for each kind of
instruction the check names, in the CPU score's busy loop and in a function
outside it (ProbeDisk); a busy loop of another pass count; a call between the
two tick readings that points at another function than the busy loop; and a
coprocessor presence test without the pause after a no-wait instruction. The
unchanged EXE passes.

Usage: check_8086_test.py KORVANEK.EXE KORVANEK.map (exit 77 when missing)."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
CHECK = os.path.join(TOOLS, "check_8086.py")
sys.path.insert(0, TOOLS)
import check_8086  # noqa: E402  (its map reader and disassembler)

# B9 0004 mov cx,1024 / 51 push cx / B9 FFFF mov cx,65535 / 90 nop / E2 FD / 59 / E2 F6
LOOP = bytes.fromhex("B9000451B9FFFF90E2FD59E2F6")
OUTSIDE = "ProbeDisk("

# (what, where: an offset in LOOP or OUTSIDE, replacement bytes, text the
# check must print). On an 8086, 60h-6Fh run as conditional jumps, C0h/C1h
# as RET, C8h/C9h as RETF, 0Fh as POP CS, and 8Ch/8Eh with FS or GS as the
# ES or CS moves: each would run as something else there.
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
    ("ENTER 4,0", OUTSIDE, "C8 04 00 00", "ENTER"),
    ("LEAVE outside", OUTSIDE, "C9", "LEAVE"),
    ("IMUL AX,AX,3 (69h)", OUTSIDE, "69 C0 03 00", "IMUL with an immediate"),
    ("IMUL AX,AX,3 (6Bh)", OUTSIDE, "6B C0 03", "IMUL with an immediate"),
    ("BOUND AX,[BX]", OUTSIDE, "62 07", "BOUND"),
    ("ARPL [BX],AX", OUTSIDE, "63 07", "ARPL"),
    ("PUSHA outside", OUTSIDE, "60", "PUSHA"),
    ("POPA", OUTSIDE, "61", "POPA"),
    ("INSW", OUTSIDE, "6D", "INS"),
    ("OUTSB", OUTSIDE, "6E", "OUTS"),
    ("OUTSW", OUTSIDE, "6F", "OUTS"),
    ("REP OUTSB (a prefix first)", OUTSIDE, "F3 6E", "OUTS"),
    ("FS prefix outside", OUTSIDE, "64 8B 07", "FS prefix"),
    ("GS prefix", OUTSIDE, "65 8B 07", "GS prefix"),
    ("66h prefix outside", OUTSIDE, "66 8B 07", "66h operand-size prefix"),
    ("67h prefix", OUTSIDE, "67 8B 07", "67h address-size prefix"),
    ("0Fh opcode outside (MOVZX)", OUTSIDE, "0F B6 C0", "0Fh two-byte opcode"),
    ("PUSH imm16 (68h)", OUTSIDE, "68 34 12", "PUSH immediate"),
    ("PUSH imm8 (6Ah)", OUTSIDE, "6A 01", "PUSH immediate"),
    ("SHL AL,2 (C0h)", OUTSIDE, "C0 E0 02", "shift/rotate by an immediate count"),
    ("SHL AX,2 (C1h)", OUTSIDE, "C1 E0 02", "shift/rotate by an immediate count"),
    ("MOV GS,AX", OUTSIDE, "8E E8", "MOV to or from FS/GS"),
    ("MOV AX,FS", OUTSIDE, "8C E0", "MOV to or from FS/GS"),
    ("MOV AX,GS", OUTSIDE, "8C E8", "MOV to or from FS/GS"),
    ("JMP CS:[BX] (a jump table)", OUTSIDE, "2E FF 27", "jump table in the code segment"),
]


def RunCheck(exe, map_path):
    run = subprocess.run([sys.executable, CHECK, exe, map_path], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


class Image:
    """The EXE's bytes with the map's functions and the instructions of its code."""

    def __init__(self, exe, map_path):
        self.original = open(exe, "rb").read()
        self.header_bytes = struct.unpack("<H", self.original[8:10])[0] * 16
        image = check_8086.LoadImage(exe)
        self.segments, self.symbols = check_8086.ReadMap(map_path)
        self.instructions = []
        for _, cls, start, size in self.segments:
            if cls == "CODE":
                self.instructions += [(a, insn) for a, insn, _ in check_8086.Disassemble(image[start:start + size],
                                                                                       start)]

    def Function(self, name_part):
        found = [(a, n) for a, n in self.symbols if name_part in n]
        if len(found) != 1:
            raise SystemExit("%d functions named %s in the map" % (len(found), name_part))
        start = found[0][0]
        return start, min(a for a, _ in self.symbols if a > start), found[0][1]

    def InstructionsIn(self, name_part):
        start, end, _ = self.Function(name_part)
        return [(a, insn) for a, insn in self.instructions if start <= a < end]

    def Patched(self, address, new):
        """A copy with new at address (linear), over whole instructions, the rest NOPs."""
        covered = 0
        for a, insn in self.instructions:
            if a >= address and covered < len(new):
                covered = a + len(insn) - address
        patched = bytearray(self.original)
        at = self.header_bytes + address
        patched[at:at + covered] = new + b"\x90" * (covered - len(new))
        return patched

    def Where(self, address):
        return check_8086.SegOff(address, self.segments), check_8086.FunctionAt(self.symbols, address)[0]


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    if not os.path.exists(exe) or not os.path.exists(map_path):
        print("%s or %s is missing: make dos builds them" % (exe, map_path))
        return 77
    image = Image(exe, map_path)
    if image.original.count(LOOP) != 1:
        print("the busy loop is not once in %s" % exe)
        return 1
    loop_address = image.original.index(LOOP) - image.header_bytes
    # Outside the loop: the fourth instruction of ProbeDisk and those after it.
    outside_address = image.InstructionsIn(OUTSIDE)[3][0]

    # (what, patched bytes, text, the address and function the fault line names, or None)
    runs = []
    for what, where, replacement, text in CASES:
        new = bytes.fromhex(replacement.replace(" ", ""))
        address = outside_address if where == OUTSIDE else loop_address + where
        # The pass count's fault names the loop's bytes, not an address.
        runs.append((what, image.Patched(address, new), text, image.Where(address) if where != 0 else None))

    # The call of the busy loop between the tick readings, pointed at the
    # function that follows the busy loop.
    loop_start, loop_end, _ = image.Function("CpuBusyLoop(")
    calls = [(a, insn) for a, insn in image.InstructionsIn("ProbeCpu(")
             if insn[0] == 0xE8 and (a + 3 + struct.unpack("<h", insn[1:3])[0]) & 0xFFFF == loop_start]
    if len(calls) != 1:
        print("ProbeCpu calls the busy loop %d times" % len(calls))
        return 1
    call_address = calls[0][0]
    runs.append(("a call of another function between the tick readings",
                 image.Patched(call_address, b"\xe8" + struct.pack("<h", loop_end - (call_address + 3))),
                 "ProbeCpu calls more than the busy loop between the tick readings", None))

    # The presence test without the pause after each no-wait instruction in
    # turn (FNINIT, FNSTSW, FNSTCW), and with a pause of one step.
    presence = image.InstructionsIn("FpuPresent(")
    for i, (address, insn) in enumerate(presence):
        if 0xD8 <= insn[0] <= 0xDF and presence[i + 1][1][0] == 0xB9:
            pause = presence[i + 1][0]
            name = {0xDB: "FNINIT", 0xDD: "FNSTSW", 0xD9: "FNSTCW"}[insn[0]]
            runs.append(("no pause after " + name, image.Patched(pause, b"\x90" * 5), "no pause of at least",
                         image.Where(address)))
            runs.append(("a pause of one step after " + name, image.Patched(pause, b"\xb9\x01\x00\xe2\xfe"),
                         "no pause of at least", image.Where(address)))
    if len(runs) != len(CASES) + 1 + 6:
        print("the presence test does not have its three no-wait instructions, each with a pause")
        return 1

    failures = []
    code, out = RunCheck(exe, map_path)
    if code != 0:
        failures.append("the EXE as built fails the check:\n" + out)
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "KORVANEK.EXE")
        copy_map = os.path.join(work, "KORVANEK.map")
        shutil.copy(map_path, copy_map)
        for what, patched, text, where in runs:
            open(copy, "wb").write(patched)
            code, out = RunCheck(copy, copy_map)
            fault_lines = [line for line in out.splitlines() if text in line]
            if code != 1:
                failures.append("%s: exit code %d, not 1" % (what, code))
            elif not fault_lines:
                failures.append("%s: no line names '%s':\n%s" % (what, text, out))
            elif where and not any(line.strip().startswith(where[0]) and where[1] in line for line in fault_lines):
                failures.append("%s: no fault names %s in %s: %s" % (what, where[0], where[1], fault_lines))
            else:
                print("%-52s caught: %s" % (what, fault_lines[0].strip()))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
