#!/usr/bin/env bash
# The fetch of the Open Watcom source (tools/fetch_watcom.sh, which the DOS
# build runs when no Open Watcom is named), against local stand-ins for the
# upstream tarball served through file:// URLs: made from the trimmed tarball
# of the same commit by git archive, under a top folder as GitHub's are, with
# files the build does not take (an extra file, another bld/builder.ctl).
# Where there is no trimmed tarball (as on GitHub), the tree an earlier build
# fetched serves instead.
#   fetch_watcom_test.sh TRIMMED_TARBALL [FETCHED_TREE]
# Exit 77 (skipped) with neither.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
trimmed=${1:-}
fetched=${2:-$repo/.cache/open-watcom/source}
if [ ! -f "$trimmed" ] && [ ! -f "$fetched/.sha256" ]; then
    echo "skipped: no Open Watcom source to make the stand-ins from (neither ${trimmed:-a trimmed tarball} nor $fetched)"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs a command with no Open Watcom named and a cache and scratch folder of
# the test's own; its status, standard output and error in $status, $out, $err.
cache=$scratch/cache/open-watcom
Run() {
    status=0
    env -u WATCOM -u OPEN_WATCOM_SOURCE OPEN_WATCOM_CACHE="$cache" TMPDIR="$scratch/tmp" "$@" \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}
# Nothing of a failed fetch stays: no cache folder, no scratch folder.
ExpectNothingLeft() {
    [ ! -e "$scratch/cache" ] || Fail "$1: left $(find "$scratch/cache" | head -n 3 | tr '\n' ' ')"
    [ -z "$(ls -A "$scratch/tmp")" ] || Fail "$1: left $(ls -A "$scratch/tmp") in TMPDIR"
}
mkdir -p "$scratch/tmp"

# The stand-ins.
mkdir -p "$scratch/stand-in/open-watcom-v2-top"
good=$scratch/stand-in/open-watcom-v2-top
if [ -f "$trimmed" ]; then
    tar -xf "$trimmed" -C "$good"
else
    cp -a "$fetched/." "$good/" && rm "$good/.sha256"
fi
echo "a file the build does not take" >"$good/EXTRA.TXT"
echo "# another boot block" >>"$good/bld/builder.ctl"
# As GitHub makes its archives: git archive of a commit, under one top folder.
MakeTarball() { # NAME FOLDER
    git -C "$2" init -q
    git -C "$2" add -A
    git -C "$2" -c user.name=test -c user.email=test@localhost commit -qm stand-in
    git -C "$2" archive --format=tar.gz --prefix="$(basename "$2")/" HEAD >"$scratch/$1"
    rm -rf "$2/.git"
}
MakeTarball good.tar.gz "$good"
cp -a "$good" "$scratch/changed" && printf '/* one more line */\n' >>"$scratch/changed/bld/wl/c/carve.c"
MakeTarball changed.tar.gz "$scratch/changed"
cp -a "$good" "$scratch/short" && rm "$scratch/short/bld/plusplus/c/fnovload.c"
MakeTarball short.tar.gz "$scratch/short"
echo "not a tarball" >"$scratch/notes.tar.gz"
head -c "$(($(stat -c %s "$scratch/good.tar.gz") / 2))" "$scratch/good.tar.gz" >"$scratch/cut.tar.gz"
# A listed file as a link to a file of the same bytes elsewhere.
cp -a "$good" "$scratch/linked" && cp "$good/license.txt" "$scratch/license.txt" &&
    ln -sf "$scratch/license.txt" "$scratch/linked/license.txt"
MakeTarball linked.tar.gz "$scratch/linked"

# No network: the DOS build stops with one message naming the three ways.
Run env OPEN_WATCOM_URL=http://127.0.0.1:9/open-watcom.tar.gz DOS_BUILD_DIR="$scratch/dos" \
    "$repo/tools/build_dos.sh"
[ "$status" -eq 1 ] || Fail "offline: exit status $status, not 1"
[ -z "$out" ] || Fail "offline: printed on standard output: $out"
[ "$(grep -c '^build_watcom:' <<<"$err")" -eq 1 ] || Fail "offline: not one message: $err"
for way in "WATCOM:" "OPEN_WATCOM_SOURCE:" "a network connection" "http://127.0.0.1:9/open-watcom.tar.gz" \
        "Failed to connect"; do
    grep -qF -- "$way" <<<"$err" || Fail "offline: the message does not name $way: $err"
done
ExpectNothingLeft offline
[ ! -e "$scratch/dos" ] || Fail "offline: the DOS build wrote $scratch/dos"

# What is not that source is refused, and nothing is kept.
for refused in "changed.tar.gz:files that differ from their SHA-256 in tools/open_watcom.sha256: 1 (the first: bld/wl/c/carve.c)" \
        "short.tar.gz:files the build needs that it lacks: 1 of $(wc -l <"$repo/tools/open_watcom.sha256")" "notes.tar.gz:no tarball" \
        "cut.tar.gz:it cannot be unpacked (gzip: stdin: unexpected end of file)" "linked.tar.gz:license.txt is not a plain file"; do
    name=${refused%%:*} why=${refused#*:}
    Run env OPEN_WATCOM_URL="file://$scratch/$name" "$repo/tools/fetch_watcom.sh"
    [ "$status" -eq 2 ] || Fail "$name: exit status $status, not 2 (refused)"
    grep -qF -- "$why" <<<"$err" || Fail "$name: the message does not say \"$why\": $err"
    ExpectNothingLeft "$name"
done

# The stand-in: exactly the listed files are kept, each matching its sum.
Run env OPEN_WATCOM_URL="file://$scratch/good.tar.gz" "$repo/tools/fetch_watcom.sh"
[ "$status" -eq 0 ] || Fail "good: exit status $status: $err"
[ "$out" = "$cache/source" ] || Fail "good: printed \"$out\", not the tree's path"
expected=$(sed 's/^[0-9a-f]*  //' "$repo/tools/open_watcom.sha256"; echo .sha256)
kept=$(cd "$cache/source" && find . -type f -printf '%P\n')
[ "$(sort <<<"$kept")" = "$(sort <<<"$expected")" ] ||
    Fail "good: the tree does not hold exactly the listed files: $(diff <(sort <<<"$expected") <(sort <<<"$kept") | head -n 5)"
(cd "$cache/source" && sha256sum --check --quiet --strict "$repo/tools/open_watcom.sha256") ||
    Fail "good: the kept files do not match their sums"
[ -x "$cache/source/build.sh" ] || Fail "good: build.sh lost its execute bit"
[ -z "$(ls -A "$scratch/tmp")" ] || Fail "good: left $(ls -A "$scratch/tmp") in TMPDIR"

# Once: the next build takes the kept tree without a network.
Run env OPEN_WATCOM_URL=http://127.0.0.1:9/open-watcom.tar.gz "$repo/tools/fetch_watcom.sh"
[ "$status" -eq 0 ] && [ "$out" = "$cache/source" ] || Fail "again: status $status, \"$out\": $err"
[ -z "$err" ] || Fail "again: fetched once more: $err"

if [ $failures -eq 0 ]; then echo "fetch_watcom: offline, refused and fetched cases pass"; fi
[ $failures -eq 0 ]
