#!/usr/bin/env bash
# The same bytes from every build: the work tree's files copied into two
# folders of different paths, each built on its own (KORVANEK.EXE with the
# Open Watcom tools already built) and packed by tools/make_dist.sh;
# KORVANEK.EXE, the zip and both floppy images must be byte-identical, and
# KORVANEK.EXE may not hold the folder it was built in. With --with-deb (as
# make test and make reproducible run it) korvanek and korvanek-report are
# built too (about a minute of compiling), and the .deb and SHA256SUMS
# compared as well, the programs in it also free of the folder's path.
#   check_reproducible.sh SCRATCH_PARENT [--with-deb]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
parent=$1 with_deb=${2:-}
case $with_deb in ''|--with-deb) ;; *) echo "usage: $0 SCRATCH_PARENT [--with-deb]" >&2; exit 2 ;; esac
cd "$repo"

# One time for both, as the commit gives it.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 1798761600)
fi
export SOURCE_DATE_EPOCH

# The Open Watcom tools the work tree's build used, named by absolute path so
# that the copies find them and build nothing again.
if [ -z "${WATCOM:-}" ]; then
    export OPEN_WATCOM_CACHE=${OPEN_WATCOM_CACHE:-$repo/.cache/open-watcom}
    unset OPEN_WATCOM_SOURCE
    if [ ! -x "$OPEN_WATCOM_CACHE/bin/bwpp" ]; then
        echo "SKIP: no Open Watcom tools in $OPEN_WATCOM_CACHE (make dos builds them)"
        exit 77
    fi
fi

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIP: not a git work tree: the files to build again are the ones git names"
    exit 77
fi

scratch=$(mktemp -d "$parent/reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Two paths of different lengths.
trees=("$scratch/a/korvanek" "$scratch/second-tree/deeper/korvanek")
# The work tree's files as git sees them (tracked and new, not ignored), the
# ones still on disk.
git ls-files --cached --others --exclude-standard -z |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done >"$scratch/files"

for tree in "${trees[@]}"; do
    mkdir -p "$tree"
    tar -cf - --null -T "$scratch/files" | tar -xf - -C "$tree"
    (
        cd "$tree"
        DOS_BUILD_DIR=build/dos tools/build_dos.sh >build.log 2>&1
        if [ -n "$with_deb" ]; then
            # cpack's install step then builds no more than the two programs.
            cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >>build.log 2>&1
            cmake --build build -j"${JOBS:-4}" --target korvanek korvanek-report >>build.log 2>&1
            tools/make_dist.sh build dist >>build.log 2>&1
        else
            tools/make_dist.sh build dist --dos-only >>build.log 2>&1
        fi
    ) || { tail -30 "$tree/build.log"; echo "FAIL: the build in $tree failed"; exit 1; }
done

status=0
version=$(sed -n 's/^project(korvanek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
files=(build/dos/KORVANEK.EXE "dist/korvanek-$version-dos.zip" "dist/korvanek-$version-360k.img"
       "dist/korvanek-$version-1440k.img")
[ -n "$with_deb" ] && files+=("dist/korvanek_${version}_$arch.deb" dist/SHA256SUMS)
for file in "${files[@]}"; do
    first=${trees[0]}/$file second=${trees[1]}/$file
    if cmp -s "$first" "$second"; then
        echo "same: $file ($(stat -c %s "$first") bytes)"
    else
        echo "FAIL: $file differs between the two build folders"
        cmp "$first" "$second" | head -3 || true
        status=1
    fi
done

# No build folder's path in what is shipped (the .deb's programs unpacked).
for tree in "${trees[@]}"; do
    shipped=("$tree/build/dos/KORVANEK.EXE")
    if [ -n "$with_deb" ]; then
        dpkg-deb -x "$tree/dist/korvanek_${version}_$arch.deb" "$tree/unpacked"
        shipped+=("$tree/unpacked/usr/bin/korvanek" "$tree/unpacked/usr/bin/korvanek-report")
    fi
    for file in "${shipped[@]}"; do
        if grep -q -F "$scratch" "$file"; then
            echo "FAIL: ${file#"$tree"/} holds the path of its build folder"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "the two builds are byte-identical"
exit $status
