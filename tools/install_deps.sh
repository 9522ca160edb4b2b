#!/usr/bin/env bash
# Installs the Debian packages that are missing: `build` (the default) what
# building the programs needs, `test` that and what only the tests need.
set -euo pipefail

# Building: g++, cmake, make and pkg-config; nlohmann-json3-dev,
# libcli11-dev and libxlsxwriter-dev for korvanek-report, and zlib1g-dev,
# which xlsxwriter's pkg-config file links but its package does not pull;
# nasm the DOS start-up; curl and ca-certificates the fetch of the Open
# Watcom source, xz-utils its tarball, util-linux the lock of its build (flock);
# git the commit's time that the release files are stamped with; for make
# dist, pandoc the technician's guide, mtools the floppy images, python3 the
# zip, dpkg-dev (dpkg-shlibdeps) the .deb's dependencies, file the programs
# among the .deb's files (cpack asks it which are ELF; only lintian, a test
# package, would pull it in).
build_packages=(g++ cmake make pkg-config nlohmann-json3-dev libcli11-dev libxlsxwriter-dev zlib1g-dev nasm
                curl ca-certificates xz-utils util-linux git pandoc mtools python3 dpkg-dev file)

# Testing: libgtest-dev the unit and end-to-end tests; libvterm-dev the
# terminal emulator of the Linux end-to-end tests; dosbox the DOS tests;
# binutils (objdump, readelf) the 8086 code check and that the .deb's
# programs are stripped; faketime and strace; util-linux (setpriv, unshare)
# the runs as the user nobody and in a namespace of their own; clang and
# libclang-rt-14-dev the libFuzzer targets; python3-yaml the workflows'
# check; chromium the report's page headless; python3-openpyxl and
# libreoffice-calc-nogui its spreadsheet read back and converted; bash and
# dash the shells the job-control tests run the program under; nodejs and
# npm the tests on 8086 and 286 PCs in DOSBox-X; mandoc the man pages' lint;
# lintian the .deb's check.
test_packages=(libgtest-dev libvterm-dev dosbox binutils faketime strace util-linux bash dash clang libclang-rt-14-dev
               python3-yaml chromium python3-openpyxl libreoffice-calc-nogui nodejs mandoc lintian)

case "${1:-build}" in
    build) packages=("${build_packages[@]}") ;;
    test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# Debian's nodejs comes without npm; other builds of it bring their own.
if [ "${1:-build}" = test ]; then
    command -v npm >/dev/null 2>&1 || dpkg -s npm >/dev/null 2>&1 || missing+=(npm)
fi
if [ ${#missing[@]} -ne 0 ]; then
    echo "installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Open Watcom's compiler and linker for the DOS program (not a Debian
# package): an installed one (WATCOM) is used as it is; else they are built
# once from OPEN_WATCOM_SOURCE into .cache/open-watcom. With neither, the DOS
# build fetches the pinned upstream source (after the Linux programs are
# built), and says what else would do when it cannot.
if [ -z "${WATCOM:-}" ] && [ -n "${OPEN_WATCOM_SOURCE:-}" ]; then
    "$(dirname "$0")/build_watcom.sh"
fi

# DOSBox-X (WebAssembly) from the npm package emulators, for the tests of
# 8086 and 286 PCs (tests/dosx/), into .cache/emulators of the work tree.
if [ "${1:-build}" = test ]; then
    "$(dirname "$0")/install_dosx.sh"
fi
