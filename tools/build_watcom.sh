#!/usr/bin/env bash
# Builds the two Open Watcom tools the DOS program needs, the 16-bit C++
# compiler (bwpp) and the linker (bwlink), with the DOS headers <stdint.h>
# and <stddef.h>, from an Open Watcom v2 source tree or tarball, into
# .cache/open-watcom/ (outside git). Once per machine: a stamp names the
# source the tools were built from, and the same source is not built again.
#
#   OPEN_WATCOM_SOURCE=...   the source: a folder (the top of an Open Watcom
#                            v2 checkout) or a .tar.xz/.tar.gz of one; unset,
#                            the tools already in the cache are used, or
#                            else the source of the pinned upstream commit
#                            is fetched (tools/fetch_watcom.sh)
#   OPEN_WATCOM_CACHE=...    where the tools go (default .cache/open-watcom)
#
# Afterwards: $cache/bin/bwpp, $cache/bin/bwlink, $cache/h/ and
# $cache/build-time (the wall time of the last build).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

cache=${OPEN_WATCOM_CACHE:-$repo/.cache/open-watcom}
source_path=${OPEN_WATCOM_SOURCE:-}
built() { [ -f "$cache/stamp" ] && [ -x "$cache/bin/bwpp" ] && [ -x "$cache/bin/bwlink" ] && [ -f "$cache/h/stdint.h" ]; }
# No source named: the tools built earlier (by make test, say) serve, else
# the pinned upstream source is fetched once (tools/fetch_watcom.sh), and
# without a network that says what else would do.
if [ -z "$source_path" ] && built; then exit 0; fi
if [ -z "$source_path" ]; then
    source_path=$(tools/fetch_watcom.sh) || exit $?
fi
case $source_path in /*) ;; *) source_path=$repo/$source_path ;; esac
if [ ! -e "$source_path" ]; then
    echo "build_watcom: OPEN_WATCOM_SOURCE names $source_path, which does not exist" >&2
    exit 1
fi

# What identifies the source: the tarball's hash, or the tree's file list
# with sizes and times.
if [ -d "$source_path" ]; then
    stamp="tree $(cd "$source_path" && find bld build -type f -printf '%P %s %T@\n' 2>/dev/null | sort | sha256sum | cut -d' ' -f1)"
else
    stamp="tarball $(sha256sum "$source_path" | cut -d' ' -f1)"
fi
if built && [ "$(cat "$cache/stamp")" = "$stamp" ]; then exit 0; fi

# Another build of the same cache (a second make in this work tree) waits here.
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$stamp" ]; then exit 0; fi

started=$(date +%s.%N)
echo "build_watcom: building bwpp and bwlink from $source_path (about 1-2 minutes)"
rm -rf "$cache/src" "$cache/logs" "$cache/bin" "$cache/h" "$cache/stamp" "$cache/build-time"
mkdir -p "$cache/src"
if [ -d "$source_path" ]; then
    cp -a "$source_path/." "$cache/src/"
else
    tar -xf "$source_path" -C "$cache/src"
    # A tarball of a checkout may hold it in one top folder.
    if [ ! -f "$cache/src/cmnvars.sh" ]; then
        top=$(find "$cache/src" -mindepth 2 -maxdepth 2 -name cmnvars.sh -printf '%h\n' | head -n 1)
        [ -n "$top" ] || { echo "build_watcom: $source_path holds no Open Watcom tree (cmnvars.sh)" >&2; exit 1; }
        mv "$top" "$cache/src.top" && rm -rf "$cache/src" && mv "$cache/src.top" "$cache/src"
    fi
fi
logs=$cache/logs
mkdir -p "$logs"
log=$logs/build.log
: >"$log"

export OWROOT=$cache/src OWTOOLS=GCC OWDOCBUILD=0 OWNOWGML=1 OWGUINOBUILD=1 OWDISTRBUILD=0
cd "$OWROOT"
# Open Watcom's scripts read variables that may be unset.
set +u
# shellcheck disable=SC1091
. ./cmnvars.sh >>"$log"
bin=$OWROOT/build/$OWOBJDIR

# wmake and the builder first, with the system's make.
if ! ./build.sh preboot >>"$log" 2>&1 || [ ! -x "$bin/wmake" ]; then
    cat "$bin/bootx.log" >>"$log" 2>/dev/null || true
    echo "build_watcom: wmake did not build; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
fi

# One project as Open Watcom's own boot build makes it, then the tools it
# hands to later projects copied where they look for them.
BuildProject() {
    local project=$1
    shift
    (
        cd "$OWROOT/bld/$project"
        mkdir -p "$OWOBJDIR"
        cd "$OWOBJDIR"
        wmake -h -f ../binmake bootstrap=1
        for tool in "$@"; do
            cp "${tool%%=*}" "$bin/${tool#*=}"
        done
    ) >"$logs/$(echo "$project" | tr / _).log" 2>&1 || {
        echo "build_watcom: bld/$project did not build; the end of its log:" >&2
        tail -n 20 "$logs/$(echo "$project" | tr / _).log" >&2
        return 1
    }
}

# Projects one after the other, each step "project built.exe=tool ...",
# separated by ";".
BuildChain() {
    local step words
    IFS=';' read -r -a steps <<<"$1"
    for step in "${steps[@]}"; do
        read -r -a words <<<"$step"
        BuildProject "${words[@]}" || return 1
    done
}

# Each argument a chain; the chains of one wave build side by side and need
# only what earlier waves built (the order of Open Watcom's boot build,
# bld/builder.ctl, where a project needs an earlier one).
RunWave() {
    local pids=() chain failed=0 pid
    for chain in "$@"; do
        BuildChain "$chain" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    [ $failed -eq 0 ] || exit 1
}

# What a project needs from another (found in their makefiles): every
# project clibext (watcom); wstrip optencod (fe_misc); rc byacc, optencod
# and findhash; wasm bwrc; wl wsplice (builder), bwrc and the object
# libraries (orl, wres, dwarf/dw, owl); the compiler all of these, cfloat,
# the code generator and bwasm.
RunWave "watcom"
RunWave "builder wsplice.exe=wsplice sweep.exe=sweep comstrip.exe=comstrip genverrc.exe=genverrc" \
        "yacc byacc.exe=byacc; cpp wcpp.exe=wcpp" \
        "fe_misc findhash.exe=findhash msgencod.exe=msgencod optencod.exe=optencod; orl; wstrip bwstripx.exe=bwstrip" \
        "wres; dwarf/dw; owl; cfloat"
# The code generator takes longest; the resource compiler, the assembler
# and the linker build beside it.
RunWave "cg/intel/i86" \
        "rc/rc bwrc.exe=bwrc kanji.uni=kanji.uni to932.uni=to932.uni; wasm bwasm.exe=bwasm; wl bwlink.exe=bwlink"
RunWave "plusplus/i86 bwpp.exe=bwpp"

# The DOS headers, made from their sources by wsplice.
if ! (cd "$OWROOT/bld/hdr/dos" && wmake -h) >"$logs/hdr.log" 2>&1 || [ ! -f "$OWROOT/bld/hdr/dos/h/stdint.h" ]; then
    echo "build_watcom: the DOS headers did not build; the end of $logs/hdr.log:" >&2
    tail -n 20 "$logs/hdr.log" >&2
    exit 1
fi

# The compiler may be stripped; the linker keeps its messages, appended to the file.
mkdir -p "$cache/bin"
cp "$bin/bwpp" "$cache/bin/bwpp"
strip "$cache/bin/bwpp"
cp "$bin/bwlink" "$cache/bin/bwlink"
cp -r "$OWROOT/bld/hdr/dos/h" "$cache/h"
cp license.txt "$cache/license.txt"
cd "$repo"
rm -rf "$cache/src"

finished=$(date +%s.%N)
seconds=$(echo "$started $finished" | awk '{printf "%.0f", $2 - $1}')
echo "$seconds s wall time, $(nproc) cores" >"$cache/build-time"
echo "$stamp" >"$cache/stamp"
echo "build_watcom: bwpp and bwlink in $cache/bin, the DOS headers in $cache/h ($seconds s)"
