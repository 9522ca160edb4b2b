#!/usr/bin/env bash
# Installs the Debian packages that are missing: `build` (the default) what
# building the programs needs, `test` that and what only the tests need.
set -euo pipefail

# Building: nlohmann-json3-dev, libcli11-dev and libxlsxwriter-dev for
# korvanek-report; nasm the DOS start-up; xz-utils the Open Watcom source
# tarball; for make dist, pandoc the technician's guide, mtools the floppy
# images, python3 the zip, dpkg-dev (dpkg-shlibdeps) the .deb's dependencies.
build_packages=(g++ cmake make pkg-config nlohmann-json3-dev libcli11-dev libxlsxwriter-dev nasm xz-utils
                pandoc mtools python3 dpkg-dev)

# Testing: libgtest-dev the unit and end-to-end tests; libvterm-dev the
# terminal emulator of the Linux end-to-end tests; dosbox the DOS tests;
# faketime and strace; clang and libclang-rt-14-dev the libFuzzer targets;
# chromium the report's page headless; python3-openpyxl and
# libreoffice-calc-nogui its spreadsheet read back and converted; bash and
# dash the shells the job-control tests run the program under; nodejs the
# tests on 8086 and 286 PCs in DOSBox-X; mandoc the man pages' lint;
# lintian the .deb's check, binutils (readelf) that its programs are stripped.
test_packages=(libgtest-dev libvterm-dev dosbox faketime strace bash dash clang libclang-rt-14-dev chromium
               python3-openpyxl libreoffice-calc-nogui nodejs mandoc lintian binutils)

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
# build says where to get them.
if [ -z "${WATCOM:-}" ] && [ -n "${OPEN_WATCOM_SOURCE:-}" ]; then
    "$(dirname "$0")/build_watcom.sh"
fi

# DOSBox-X (WebAssembly) from the npm package emulators, for the tests of
# 8086 and 286 PCs (tests/dosx/), into .cache/emulators of the work tree.
if [ "${1:-build}" = test ]; then
    "$(dirname "$0")/install_dosx.sh"
fi
