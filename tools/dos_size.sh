#!/usr/bin/env bash
# Size of KORVANEK.EXE and the conventional memory it holds while it runs
# (goals: at most 12 KB = 12,288 bytes and 64 KB), and the time the Open
# Watcom compiler and linker took to build (tools/build_watcom.sh).
#
# Worked out from the EXE's own MZ header, as DOS loads it:
#   program block  = PSP (16 paragraphs) + load image (the file less its
#                    header, in whole paragraphs) + e_minalloc (BSS and
#                    stack): what the start-up keeps (INT 21h AH=4Ah) of all
#                    the memory DOS gives it (e_maxalloc FFFFh)
#   heap block     = the 2,048 paragraphs (32,768 bytes) asked of DOS at
#                    start-up (INT 21h AH=48h)
#   environment    = DOS's copy of the parent's environment and the program's
#                    path: its size depends on the shell, so it is not counted
#   one memory control block (1 paragraph) in front of each block.
# Measured, when dosbox is installed: a usage run of the EXE in DOSBox with
# MEMDUMP.COM (tools/dos_memory.S) resident, which lists the memory control
# blocks at the run's key wait; the blocks owned by the program's PSP count.
#
# Usage: tools/dos_size.sh [path/to/KORVANEK.EXE]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/dos/KORVANEK.EXE}
[ -f "$exe" ] || { echo "dos_size: $exe not found (make dos)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dump=""
if command -v dosbox >/dev/null 2>&1; then
    gcc -m32 -c tools/dos_memory.S -o "$work/memdump.o"
    ld -m elf_i386 -Ttext=0x100 -e _start --oformat binary -o "$work/MEMDUMP.COM" "$work/memdump.o"
    cp "$exe" "$work/KORVANEK.EXE"
    cat > "$work/dosbox.conf" <<CONF
[dosbox]
memsize=16
[cpu]
cycles=fixed 50000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$work"
c:
MEMDUMP.COM
KORVANEK.EXE > NUL
exit
CONF
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
        dosbox -conf "$work/dosbox.conf" -noconsole >/dev/null 2>&1 || true
    if [ -f "$work/MEMDUMP.BIN" ]; then
        dump="$work/MEMDUMP.BIN"
    else
        echo "dos_size: the DOSBox run left no memory list" >&2
    fi
fi

if [ -n "${WATCOM:-}" ]; then
    tools="installed Open Watcom at $WATCOM (not built here)"
else
    cache=${OPEN_WATCOM_CACHE:-.cache/open-watcom}
    if [ -f "$cache/build-time" ]; then
        tools="built from source in $(cat "$cache/build-time") ($cache)"
    else
        tools="no build time recorded in $cache"
    fi
fi

python3 - "$exe" "$dump" "$tools" <<'PY'
import struct, sys
exe, dump, tools = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(exe, "rb").read()
(magic, last_page, pages, relocations, header_paras, min_alloc, max_alloc,
 ss, sp, _, ip, cs) = struct.unpack("<2s11H", data[:24])
assert magic == b"MZ", "not an MZ executable"
header_bytes = header_paras * 16
load_bytes = pages * 512 - (512 - last_page if last_page else 0) - header_bytes
load_paras = (load_bytes + 15) // 16
heap_paras = 2048

def kb(paras):
    return "%5.1f KB" % (paras * 16 / 1024)

print("Open Watcom compiler and linker: %s" % tools)
print("KORVANEK.EXE: %d bytes (%.1f KB; at most 12 KB = 12,288 bytes: %s)"
      % (len(data), len(data) / 1024, "yes" if len(data) <= 12288 else "NO"))
print("  header: %d relocations, CS:IP = %04X:%04X, SS:SP = %04X:%04X, e_minalloc = %d, e_maxalloc = %04Xh"
      % (relocations, cs, ip, ss, sp, min_alloc, max_alloc))
print("memory held while it runs, in paragraphs of 16 bytes, from the header:")
program = 16 + load_paras + min_alloc
print("  program block  %5d  (PSP 16 + load image %d + BSS and stack %d)  %s"
      % (program, load_paras, min_alloc, kb(program)))
print("  heap block     %5d  %s" % (heap_paras, kb(heap_paras)))
print("  control blocks %5d" % 2)
total = program + heap_paras + 2
print("  total          %5d  %s  + environment (at most 64 KB: %s)"
      % (total, kb(total), "yes" if total <= 4096 else "NO"))
if dump:
    raw = open(dump, "rb").read()
    psp = struct.unpack("<H", raw[:2])[0]
    blocks = [struct.unpack("<HcHH", raw[i:i + 7]) for i in range(2, len(raw) - 6, 7)]
    owned = [(seg, size) for seg, _, owner, size in blocks if owner == psp]
    print("measured in DOSBox (memory control blocks owned by PSP %04X at the key wait):" % psp)
    total = 0
    for seg, size in owned:
        what = "program block" if seg == psp - 1 else ("environment" if seg < psp else "heap block")
        print("  %-14s %5d  at %04X  %s" % (what, size, seg + 1, kb(size)))
        total += size + 1
    print("  control blocks %5d" % len(owned))
    print("  total          %5d  %s (at most 64 KB: %s)" % (total, kb(total), "yes" if total <= 4096 else "NO"))
PY
