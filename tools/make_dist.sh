#!/usr/bin/env bash
# Writes the release files of a built tree (make dist: BUILD_DIR build,
# OUT_DIR dist):
#   korvanek-VERSION-dos.zip      KORVANEK.EXE, KORVANEK.TXT, LICENSE.TXT
#   korvanek-VERSION-360k.img     the same on a 5.25" 360 KB FAT12 floppy
#   korvanek-VERSION-1440k.img    the same on a 3.5" 1.44 MB FAT12 floppy
#   korvanek_VERSION_amd64.deb    the Linux programs and the DOS files (cpack)
#   SHA256SUMS                    of the four
# KORVANEK.TXT and the images are also left in BUILD_DIR/dos/ (without the
# version in their names), where the install rules find them.
#
# The same bytes from every build of one commit: every time stamp (zip
# entries, FAT directory entries, the package's files) is SOURCE_DATE_EPOCH,
# the commit's time when it is unset, and nothing holds a path or a user.
#
#   tools/make_dist.sh BUILD_DIR OUT_DIR [--dos-only]
#     --dos-only   the zip and the images alone (no .deb, no SHA256SUMS)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --dos-only ]; }; then
    echo "usage: $0 BUILD_DIR OUT_DIR [--dos-only]" >&2
    exit 2
fi
build=$1 out=$2 dos_only=${3:+yes}
case $build in /*) ;; *) build=$repo/$build ;; esac
case $out in /*) ;; *) out=$repo/$out ;; esac

fail() { echo "make_dist: $*" >&2; exit 1; }

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        fail "SOURCE_DATE_EPOCH is unset and this is no git work tree to take the commit's time from"
fi
case $SOURCE_DATE_EPOCH in ''|*[!0-9]*) fail "SOURCE_DATE_EPOCH is not a number of seconds: '$SOURCE_DATE_EPOCH'" ;; esac
export SOURCE_DATE_EPOCH
# DOS keeps local times; UTC makes the zip's and the FAT's times the same everywhere.
export TZ=UTC LC_ALL=C
# The package's folders and the files cpack's layout step writes take their
# modes from the umask: a user's 077 would give a .deb of drwx------ folders
# that no one else can read, and other bytes.
umask 022

version=$(sed -n 's/^project(korvanek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project(korvanek VERSION ...) in CMakeLists.txt"
dos=$build/dos
[ -f "$dos/KORVANEK.EXE" ] ||
    fail "$dos/KORVANEK.EXE is missing: build it first (make build with WATCOM or OPEN_WATCOM_SOURCE set, or make dos)"
for tool in mformat mcopy pandoc; do
    command -v $tool >/dev/null 2>&1 || fail "$tool is missing (make deps installs mtools and pandoc)"
done

# The three files, with the commit's time.
stage=$(mktemp -d "$dos/dist-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$dos/KORVANEK.EXE" "$stage/KORVANEK.EXE"
tools/make_guide.py README.md "$version" "$stage/KORVANEK.TXT"
if LC_ALL=C grep -q '[^[:print:][:space:]]' LICENSE; then fail "LICENSE is not plain ASCII"; fi
sed 's/$/\r/' LICENSE >"$stage/LICENSE.TXT"
files=(KORVANEK.EXE KORVANEK.TXT LICENSE.TXT)
for file in "${files[@]}"; do touch -d "@$SOURCE_DATE_EPOCH" "$stage/$file"; done

mkdir -p "$out"
zip=$out/korvanek-$version-dos.zip
# A zip as PKZIP 2 writes it: MS-DOS entries (archive attribute), deflated,
# in this order, no extra fields.
python3 - "$zip" "$stage" "${files[@]}" <<'PYTHON'
import os, sys, time, zipfile
target, stage, names = sys.argv[1], sys.argv[2], sys.argv[3:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
if stamp[0] < 1980:
    sys.exit("make_dist: SOURCE_DATE_EPOCH is before 1980, which a zip cannot hold")
with zipfile.ZipFile(target + ".part", "w") as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, stamp)
        entry.create_system = 0
        entry.external_attr = 0x20
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, name), "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
os.replace(target + ".part", target)
PYTHON

# Data floppies as DOS formats them (mformat -f: 360 KB is 40 tracks, 2
# sides, 9 sectors, media byte FD, 2 sectors a cluster, 112 root entries;
# 1.44 MB is 80 tracks, 2 sides, 18 sectors, media byte F0, 1 sector a
# cluster, 224 root entries). The volume serial number is the commit's time,
# not a random one; mtools stamps the label and the files with
# SOURCE_DATE_EPOCH / the files' times (mcopy -m).
serial=$(printf '%08x' $((SOURCE_DATE_EPOCH & 0xffffffff)))
MakeFloppy() {
    local kb=$1 image=$stage/korvanek-$1k.img
    MTOOLS_NO_VFAT=1 mformat -i "$image" -C -f "$kb" -v KORVANEK -N "$serial" :: ||
        fail "mformat could not make $image"
    (cd "$stage" && MTOOLS_NO_VFAT=1 mcopy -i "$image" -m -o "${files[@]}" ::) ||
        fail "mcopy could not copy the files to $image"
}
MakeFloppy 360
MakeFloppy 1440
# Into the build folder whole (an install running meanwhile never sees half a file).
for file in KORVANEK.TXT korvanek-360k.img korvanek-1440k.img; do
    cp "$stage/$file" "$dos/.$file.part" && mv "$dos/.$file.part" "$dos/$file"
done
cp "$dos/korvanek-360k.img" "$out/korvanek-$version-360k.img"
cp "$dos/korvanek-1440k.img" "$out/korvanek-$version-1440k.img"
released=("korvanek-$version-dos.zip" "korvanek-$version-360k.img" "korvanek-$version-1440k.img")

if [ -z "$dos_only" ]; then
    [ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build folder (make build first)"
    command -v dpkg-shlibdeps >/dev/null 2>&1 || fail "dpkg-shlibdeps is missing (make deps installs dpkg-dev)"
    # cpack finds the programs among the files with file(1), for their dependencies.
    command -v file >/dev/null 2>&1 || fail "file is missing (make deps installs it), which cpack needs for the .deb's dependencies"
    packaging=$(mktemp -d "$build/cpack.XXXXXX")
    trap 'rm -rf "$stage" "$packaging"' EXIT
    # cpack stages the install rules of the build (the programs as built,
    # and KORVANEK.EXE, its guide and the images from $dos) under /usr.
    (cd "$packaging" && cpack --config "$build/CPackConfig.cmake" -B "$packaging" >cpack.log 2>&1) ||
        { cat "$packaging/cpack.log" >&2; fail "cpack failed"; }
    deb=korvanek_${version}_$(dpkg --print-architecture).deb
    [ -f "$packaging/$deb" ] || fail "cpack made no $deb: $(ls "$packaging")"
    mv "$packaging/$deb" "$out/$deb"
    released+=("$deb")
    (cd "$out" && sha256sum "${released[@]}" >SHA256SUMS)
    released+=(SHA256SUMS)
fi
for file in "${released[@]}"; do echo "$out/$file"; done
