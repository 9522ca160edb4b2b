#!/usr/bin/env bash
# Builds the DOS program, build/dos/KORVANEK.EXE (and KORVANEK.map): every
# source of the program's logic, platform/dos/ and the shared console line
# input (platform/common/line_input.cpp), compiled by Open Watcom's 16-bit
# C++ for the 8086 (small model, freestanding: no run-time library), the
# start-up and the 32-bit arithmetic helpers assembled by NASM, linked by
# Open Watcom's linker. Also LONGMATH.EXE, the test program of those helpers
# (tests/dos/long_math_dos.cpp, long_math_regs.asm), and FILEREQ.EXE, the
# test program of the DOS file requests (tests/dos/file_requests_dos.cpp).
#
# The tools: an installed Open Watcom when WATCOM names it (as its installer
# sets it), else the ones tools/build_watcom.sh builds into
# .cache/open-watcom from OPEN_WATCOM_SOURCE or, with none named, from the
# pinned upstream source it fetches (tools/fetch_watcom.sh).
#
#   KORVANEK_CONTACT_ADDRESS=...  contact line of the usage text (default:
#                                 the cache variable in CMakeLists.txt)
#   DOS_BUILD_DIR=...             output folder (default build/dos)
set -euo pipefail
cd "$(dirname "$0")/.."

out=${DOS_BUILD_DIR:-build/dos}
default_contact=$(sed -n 's/^set(KORVANEK_CONTACT_ADDRESS "\([^"]*\)".*/\1/p' CMakeLists.txt)
contact=${KORVANEK_CONTACT_ADDRESS:-$default_contact}
if [ -z "$contact" ]; then
    echo "build_dos: no contact address (CMakeLists.txt or KORVANEK_CONTACT_ADDRESS)" >&2
    exit 1
fi
case $contact in
    *[\"\\\ ]*) echo "build_dos: the contact address may not hold \", \\ or a space" >&2; exit 1 ;;
esac

# shellcheck source=tools/watcom_tools.sh
. tools/watcom_tools.sh
if ! command -v nasm >/dev/null 2>&1; then
    echo "build_dos: nasm is missing (Debian package nasm; make deps installs it)" >&2
    exit 1
fi

# -0: 8086 instructions only; -ms: small model; -s: no stack checks; -zl:
# no default library records; -os: small code; -wx -we: every warning,
# and a warning fails the build.
flags=(-zq -0 -ms -s -zl -os -bt=dos -zastd=c++11 -wx -we -fr -D__STDC_LIMIT_MACROS
       "-I$watcom_include" -I.)

rm -rf "$out/obj"
mkdir -p "$out/obj"
shopt -s nullglob

# Compiles C++ sources to objects in $out/obj, four at a time; the objects'
# names are printed, one a line.
CompileAll() {
    local source object pids=() status=0
    for source in "$@"; do
        object="$out/obj/$(echo "${source%.*}" | tr / _).obj"
        "$watcom_cxx" "${flags[@]}" "-DKORVANEK_CONTACT_ADDRESS=\"$contact\"" "$source" "-fo=$object" >&2 &
        pids+=($!)
        if [ ${#pids[@]} -ge 4 ]; then
            wait "${pids[0]}" || status=1
            pids=("${pids[@]:1}")
        fi
        echo "$object"
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    return $status
}

Assemble() {
    local object="$out/obj/$(echo "${1%.*}" | tr / _).obj"
    nasm -f obj -w+all -Werror "$1" -o "$object" >&2
    echo "$object"
}

# The link: the start-up first; a map with every function, static ones too.
Link() {
    local exe=$1 map=$2
    shift 2
    local files
    files=$(IFS=,; echo "$*")
    "$watcom_link" format dos name "$exe" option quiet, map="$map", statics, nodefaultlibs file "$files" \
        >"$out/link.log" 2>&1 || { cat "$out/link.log" >&2; return 1; }
    if grep -q "Warning" "$out/link.log"; then
        cat "$out/link.log" >&2
        return 1
    fi
}

startup=$(Assemble platform/dos/start.asm)
long_math=$(Assemble platform/dos/long_math.asm)
mapfile -t objects < <(CompileAll app/*.cpp console/*.cpp testrun/*.cpp probes/*.cpp results/*.cpp \
    state/*.cpp platform/*.cpp platform/common/line_input.cpp platform/dos/*.cpp || echo FAILED)
if [ "${objects[-1]:-}" = FAILED ]; then
    echo "build_dos: the program did not compile" >&2
    exit 1
fi
Link "$out/KORVANEK.EXE" "$out/KORVANEK.map" "$startup" "$long_math" "${objects[@]}"

mapfile -t test_objects < <(CompileAll tests/dos/long_math_dos.cpp || echo FAILED)
if [ "${test_objects[-1]:-}" = FAILED ]; then
    echo "build_dos: LONGMATH.EXE did not compile" >&2
    exit 1
fi
test_regs=$(Assemble tests/dos/long_math_regs.asm)
Link "$out/LONGMATH.EXE" "$out/LONGMATH.map" "$startup" "$long_math" "$test_regs" "${test_objects[@]}"

mapfile -t request_objects < <(CompileAll tests/dos/file_requests_dos.cpp platform/dos/dos_files.cpp || echo FAILED)
if [ "${request_objects[-1]:-}" = FAILED ]; then
    echo "build_dos: FILEREQ.EXE did not compile" >&2
    exit 1
fi
Link "$out/FILEREQ.EXE" "$out/FILEREQ.map" "$startup" "$long_math" "${request_objects[@]}"

bytes=$(stat -c %s "$out/KORVANEK.EXE")
magic=$(head -c 2 "$out/KORVANEK.EXE")
if [ "$magic" != "MZ" ]; then
    echo "build_dos: $out/KORVANEK.EXE does not start with an MZ header" >&2
    exit 1
fi
echo "built $out/KORVANEK.EXE ($bytes bytes), $out/LONGMATH.EXE and $out/FILEREQ.EXE"
