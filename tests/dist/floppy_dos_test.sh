#!/usr/bin/env bash
# The floppy images read by a DOS rather than by mtools, which made them:
# DOSBox mounts each image as drive A: (imgmount -t floppy) and DIR, TYPE and
# COPY take the three files off it; what comes back must be the files the
# images were made from, byte for byte, and DIR must list all three. Skipped
# (77) without KORVANEK.EXE or DOSBox.
#   floppy_dos_test.sh BUILD_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
[ -f "$build/dos/KORVANEK.EXE" ] || { echo "SKIP: $build/dos/KORVANEK.EXE is not built (no Open Watcom)"; exit 77; }
command -v dosbox >/dev/null 2>&1 || { echo "SKIP: dosbox is missing (tools/install_deps.sh test installs it)"; exit 77; }

# The commit's time, or a fixed one outside a git work tree (as check_package.py).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2>/dev/null || echo 1798761600)}
scratch=$(mktemp -d "$build/floppy-dos.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$repo/tools/make_dist.sh" "$build" "$scratch/dist" --dos-only >/dev/null
version=$(sed -n 's/^project(korvanek VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
# The files the images were made from: the EXE, the guide make_dist left
# beside it, and LICENSE with CR LF.
mkdir "$scratch/expected"
cp "$build/dos/KORVANEK.EXE" "$build/dos/KORVANEK.TXT" "$scratch/expected/"
sed 's/$/\r/' "$repo/LICENSE" >"$scratch/expected/LICENSE.TXT"

status=0
for size in 360k 1440k; do
    image=$scratch/dist/korvanek-$version-$size.img
    c=$scratch/$size/c
    mkdir -p "$c"
    cat >"$scratch/$size/dosbox.conf" <<CONF
[dosbox]
memsize=16
[mixer]
nosound=true
[autoexec]
mount c "$c"
imgmount a "$image" -t floppy
dir a:\\ > c:\\DIR.TXT
type a:\\KORVANEK.TXT > c:\\KORVANEK.TXT
copy a:\\KORVANEK.EXE c:\\ > c:\\COPY.TXT
copy a:\\LICENSE.TXT c:\\ >> c:\\COPY.TXT
exit
CONF
    if ! HOME=$scratch/$size SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            timeout 120 dosbox -conf "$scratch/$size/dosbox.conf" -noconsole >"$scratch/$size/dosbox.log" 2>&1; then
        echo "FAIL: $size: DOSBox did not end by itself"; tail -5 "$scratch/$size/dosbox.log"; status=1; continue
    fi
    for file in KORVANEK.EXE KORVANEK.TXT LICENSE.TXT; do
        if ! cmp -s "$scratch/expected/$file" "$c/$file"; then
            echo "FAIL: $size: $file read by DOS from the image is not the file it was made from"; status=1
        fi
        size_bytes=$(stat -c %s "$scratch/expected/$file")
        listed=$(printf '%s %s' "${file%.*}" "${file#*.}")
        # DOSBox's DIR: name, extension, the size with thousands separators.
        if ! tr -d '\r,' <"$c/DIR.TXT" | grep -Eq "^${file%.*} +${file#*.} +$size_bytes "; then
            echo "FAIL: $size: DIR A: does not list $listed of $size_bytes bytes:"; cat "$c/DIR.TXT"; status=1
        fi
    done
done
[ $status -eq 0 ] && echo "both floppies read by DOS: DIR lists the three files, TYPE and COPY give them back unchanged"
exit $status
