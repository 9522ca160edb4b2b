#!/usr/bin/env python3
"""Checks that KORVANEK.EXE holds nothing but 8086 code.

The whole load image of the EXE, laid out by its link map: every segment of
class CODE is disassembled as 8086 code (objdump -m i8086), every other
segment (DGROUP: data, constants, BSS, stack) is data and skipped. Any
instruction or prefix an 8086 lacks fails the check, named with its address
(segment:offset as in the map) and the function it lies in:
  66h/67h (32-bit operand/address size), 64h/65h (FS/GS), 0Fh two-byte
  opcodes, PUSHA/POPA, BOUND, ARPL, PUSH immediate, IMUL with an immediate,
  INS/OUTS (60h-6Fh, which the 8086 runs as conditional jumps), shifts and
  rotates by an immediate count (C0h/C1h), ENTER/LEAVE, MOV to or from FS/GS.
It also shows the bytes of the CPU score's busy loop and checks that they
are exactly 1024 outer passes of 65,535 NOP+LOOP, and that the program's
logic calls nothing but the loop between its two tick readings. And it shows
the coprocessor presence test (FpuPresent) and checks that each of its
coprocessor instructions without a wait (FNINIT, FNSTSW, FNSTCW) is followed
by a pause long enough for an 8087 to finish it: an 8087 stores its word
some clocks after the 8088 has gone on, and takes no next instruction while
it is busy (no emulator shows this).

Usage: tools/check_8086.py KORVANEK.EXE KORVANEK.map
Exit code 0: 8086 code; 1: not; 77: the EXE or the map is missing.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}  # ES CS SS DS, LOCK, REPNE, REP
NOT_8086 = {0x0F: "0Fh two-byte opcode (80286 or later)", 0x60: "PUSHA", 0x61: "POPA", 0x62: "BOUND",
            0x63: "ARPL", 0x64: "FS prefix", 0x65: "GS prefix", 0x66: "66h operand-size prefix",
            0x67: "67h address-size prefix", 0x68: "PUSH immediate", 0x69: "IMUL with an immediate",
            0x6A: "PUSH immediate", 0x6B: "IMUL with an immediate", 0x6C: "INS", 0x6D: "INS",
            0x6E: "OUTS", 0x6F: "OUTS", 0xC0: "shift/rotate by an immediate count",
            0xC1: "shift/rotate by an immediate count", 0xC8: "ENTER", 0xC9: "LEAVE"}
# B9 0004 mov cx,1024 / 51 push cx / B9 FFFF mov cx,65535 / 90 nop / E2 FD loop
# to the nop / 59 pop cx / E2 F6 loop to the push.
BUSY_LOOP = bytes.fromhex("B90004 51 B9FFFF 90 E2FD 59 E2F6".replace(" ", ""))
# The pause after a coprocessor instruction without a wait: B9 nnnn mov
# cx,n / E2 FE loop to itself, 4 + 17 (n - 1) + 5 clocks on an 8088. An 8087
# takes up to 18 clocks for FNSTSW or FNSTCW and two bus cycles (8 clocks)
# to store the word over the 8088's 8-bit bus; 4 steps (60 clocks) are twice
# that with room to spare.
MIN_PAUSE_STEPS = 4


def ReadMap(path):
    """Segments (name, class, linear start, size) and symbols (linear, name)."""
    segments, symbols = [], []
    part = None
    for line in open(path, encoding="latin-1"):
        if "|   Segments   |" in line:
            part = "segments"
        elif "|   Memory Map   |" in line:
            part = "symbols"
        elif "+----" in line and part == "symbols" and symbols:
            part = None
        if part == "segments":
            m = re.match(r"^(\S+)\s+(\S+)\s+(\S+)\s+([0-9a-f]{4}):([0-9a-f]{4})\s+([0-9a-f]{8})\s*$", line)
            if m:
                segments.append((m.group(1), m.group(2), int(m.group(4), 16) * 16 + int(m.group(5), 16),
                                 int(m.group(6), 16)))
        elif part == "symbols":
            m = re.match(r"^([0-9a-f]{4}):([0-9a-f]{4})[*+s]*\s+(.+?)\s*$", line)
            if m:
                symbols.append((int(m.group(1), 16) * 16 + int(m.group(2), 16), m.group(3)))
    return segments, sorted(symbols)


def LoadImage(path):
    data = open(path, "rb").read()
    magic, last_page, pages, _, header_paras = struct.unpack("<2s4H", data[:10])
    if magic != b"MZ":
        sys.exit("check_8086: %s is no MZ executable" % path)
    file_bytes = pages * 512 - (512 - last_page if last_page else 0)
    return data[header_paras * 16:file_bytes]


def Disassemble(code, start):
    """(linear address, bytes, text) for each instruction of code at start."""
    with tempfile.NamedTemporaryFile(suffix=".bin") as f:
        f.write(code)
        f.flush()
        out = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", "-M", "intel",
                              "--insn-width=16", "--adjust-vma=%d" % start, f.name],
                             check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$", line)
        if m:
            yield int(m.group(1), 16), bytes.fromhex(m.group(2).replace(" ", "")), m.group(3).strip()


def Problem(insn):
    i = 0
    while i < len(insn) - 1 and insn[i] in PREFIXES:
        i += 1
    opcode = insn[i]
    if opcode in NOT_8086:
        return NOT_8086[opcode]
    if opcode in (0x8C, 0x8E) and i + 1 < len(insn) and (insn[i + 1] >> 3) & 7 in (4, 5):
        return "MOV to or from FS/GS"
    # JMP through a table in the code segment (a compiled switch): its
    # bytes would be taken for instructions, so the check could not vouch
    # for what follows.
    if 0x2E in insn[:i] and opcode == 0xFF and i + 1 < len(insn) and (insn[i + 1] >> 3) & 7 == 4:
        return "jump table in the code segment (not checkable)"
    return None


def NoWaitCoprocessorInstruction(insn, previous):
    """True for an ESC opcode (D8h-DFh) that no WAIT (9Bh) comes before."""
    i = 0
    while i < len(insn) - 1 and insn[i] in PREFIXES:
        i += 1
    return 0xD8 <= insn[i] <= 0xDF and previous != b"\x9b"


def StoreKind(insn):
    """'FNSTSW' or 'FNSTCW' for such a store to memory (DD /7, D9 /7), else None."""
    if len(insn) < 2 or insn[1] >> 6 == 3 or (insn[1] >> 3) & 7 != 7:
        return None
    return {0xDD: "FNSTSW", 0xD9: "FNSTCW"}.get(insn[0])


def PauseSteps(following):
    """n of a mov cx,n / loop-to-itself pair at the head of following, else 0."""
    if len(following) < 2:
        return 0
    (move, move_address), (loop, loop_address) = following[:2]
    if len(move) != 3 or move[0] != 0xB9 or loop != b"\xe2\xfe":
        return 0
    return struct.unpack("<H", move[1:3])[0] if loop_address == move_address + 3 else 0


def FunctionAt(symbols, address):
    name, start = "(before the first symbol)", 0
    for symbol_address, symbol_name in symbols:
        if symbol_address > address:
            break
        name, start = symbol_name, symbol_address
    return name, start


def SegOff(address, segments):
    for _, _, start, size in segments:
        if start <= address < start + max(size, 1):
            return "%04X:%04X" % (start // 16, address - start // 16 * 16)
    return "%05X" % address


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    if not os.path.exists(exe) or not os.path.exists(map_path):
        print("check_8086: %s or %s is missing: make dos builds them" % (exe, map_path))
        return 77
    image = LoadImage(exe)
    segments, symbols = ReadMap(map_path)
    if not segments:
        sys.exit("check_8086: no segments in %s" % map_path)
    faults = []
    code_bytes = 0
    instructions = {}
    print("load image of %s: %d bytes" % (exe, len(image)))
    for name, cls, start, size in segments:
        in_file = max(0, min(size, len(image) - start))
        if cls != "CODE":
            print("  %-8s %-6s %s  %6d bytes: data, skipped" % (name, cls, SegOff(start, segments), size))
            continue
        print("  %-8s %-6s %s  %6d bytes: disassembled as 8086 code" % (name, cls, SegOff(start, segments), size))
        code_bytes += size
        if in_file < size:
            faults.append("%s: code segment %s runs past the end of the file" % (exe, name))
        for address, insn, text in Disassemble(image[start:start + in_file], start):
            instructions[address] = (insn, text)
            problem = Problem(insn)
            if problem:
                function, _ = FunctionAt(symbols, address)
                faults.append("%s  %-24s %-40s in %s" % (SegOff(address, segments), insn.hex(" "),
                                                         problem + ": " + text, function))
    # Every byte of the file lies in a segment (or in the padding of at most
    # 15 bytes that aligns the next one).
    end = 0
    for name, _, start, size in sorted(segments, key=lambda s: s[2]):
        if start - end > 15 and end < len(image):
            faults.append("%d bytes at %05X belong to no segment of the map" % (start - end, end))
        end = max(end, start + size)
    if end < len(image):
        faults.append("%d bytes at the end of the file belong to no segment of the map" % (len(image) - end))
    print("  %d of the file's %d bytes are code; the BSS and the stack lie past its end"
          % (code_bytes, len(image)))

    # The busy loop of the CPU score, and what lies between the tick readings.
    loop = [(a, n) for a, n in symbols if re.search(r"\bCpuBusyLoop\(", n)]
    probe = [(a, n) for a, n in symbols if re.search(r"\bProbeCpu\(", n)]
    ticks = [a for a, n in symbols if re.search(r"\bBiosReadTickCount\(", n)]
    if len(loop) != 1 or len(probe) != 1 or len(ticks) != 1:
        faults.append("CpuBusyLoop, ProbeCpu or BiosReadTickCount missing from the map")
    else:
        start = loop[0][0]
        end = min([a for a, _ in symbols if a > start] + [start + 64])
        body = image[start:end]
        print("\nthe busy loop, %s (%s, %d bytes):" % (loop[0][1], SegOff(start, segments), len(body)))
        for address in sorted(a for a in instructions if start <= a < end):
            insn, text = instructions[address]
            print("  %s  %-20s %s" % (SegOff(address, segments), insn.hex(" "), text))
        if body.count(BUSY_LOOP) != 1:
            faults.append("the busy loop is not exactly mov cx,1024 / push cx / mov cx,65535 / nop / loop / "
                          "pop cx / loop: %s" % body.hex(" "))
        # In ProbeCpu: the calls between the first tick reading and the next.
        probe_start = probe[0][0]
        probe_end = min([a for a, _ in symbols if a > probe_start] + [len(image)])
        calls = []
        for address in sorted(a for a in instructions if probe_start <= a < probe_end):
            insn, text = instructions[address]
            if insn[0] == 0xE8:
                target = (address + len(insn) + struct.unpack("<h", insn[1:3])[0]) & 0xFFFF
                calls.append((address, target))
        tick_calls = [i for i, (_, t) in enumerate(calls) if t == ticks[0]]
        if len(tick_calls) < 2:
            faults.append("ProbeCpu does not read the tick count twice")
        else:
            between = calls[tick_calls[0] + 1:tick_calls[1]]
            names = [FunctionAt(symbols, t)[1] if FunctionAt(symbols, t)[1] == t else "%05X" % t
                     for _, t in between]
            first, second = calls[tick_calls[0]][0], calls[tick_calls[1]][0]
            print("\nbetween the tick readings in %s (%s to %s):" % (probe[0][1], SegOff(first, segments),
                                                                    SegOff(second, segments)))
            for address in sorted(a for a in instructions if first <= a <= second):
                insn, text = instructions[address]
                print("  %s  %-20s %s" % (SegOff(address, segments), insn.hex(" "), text))
            if names != [start]:
                faults.append("ProbeCpu calls more than the busy loop between the tick readings")

    # The coprocessor presence test: a pause after each no-wait instruction.
    presence = [(a, n) for a, n in symbols if re.search(r"\bFpuPresent\(", n)]
    if len(presence) != 1:
        faults.append("FpuPresent missing from the map")
    else:
        start = presence[0][0]
        end = min([a for a, _ in symbols if a > start] + [len(image)])
        listing = sorted(a for a in instructions if start <= a < end)
        print("\nthe coprocessor presence test, %s (%s, %d bytes):" % (presence[0][1], SegOff(start, segments),
                                                                     end - start))
        stores = set()
        previous = b""
        for i, address in enumerate(listing):
            insn, text = instructions[address]
            print("  %s  %-20s %s" % (SegOff(address, segments), insn.hex(" "), text))
            if NoWaitCoprocessorInstruction(insn, previous):
                following = [(instructions[a][0], a) for a in listing[i + 1:i + 3]]
                steps = PauseSteps(following)
                if steps < MIN_PAUSE_STEPS:
                    faults.append("%s  %-24s %s: no pause of at least %d steps (mov cx,n / loop) after it, in %s"
                                  % (SegOff(address, segments), insn.hex(" "), text, MIN_PAUSE_STEPS,
                                     presence[0][1]))
                if StoreKind(insn):
                    stores.add(StoreKind(insn))
            previous = insn
        if stores != {"FNSTSW", "FNSTCW"}:
            faults.append("the presence test has no FNSTSW and FNSTCW without a wait (found: %s)"
                          % (", ".join(sorted(stores)) or "none"))

    if faults:
        print("\nfaults:")
        for fault in faults:
            print("  " + fault)
        return 1
    print("\nevery instruction is 8086 code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
