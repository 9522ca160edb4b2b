#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# clang and libclang-rt-14-dev: the libFuzzer targets; nlohmann-json3-dev,
# libcli11-dev and libxlsxwriter-dev: korvanek-report; chromium: its HTML page
# tested headless; python3-openpyxl and libreoffice-calc-nogui: its
# spreadsheet read back and converted; nasm: the DOS start-up; xz-utils: the
# Open Watcom source tarball; bash and dash: the shells the job-control tests
# run the program under; nodejs: the tests on 8086 and 286 PCs in DOSBox-X
# (below).
packages=(g++ cmake make pkg-config libgtest-dev libvterm-dev faketime dosbox strace bash dash
          clang libclang-rt-14-dev nlohmann-json3-dev libcli11-dev libxlsxwriter-dev chromium
          python3-openpyxl libreoffice-calc-nogui nasm xz-utils nodejs)
missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# Debian's nodejs comes without npm; other builds of it bring their own.
command -v npm >/dev/null 2>&1 || dpkg -s npm >/dev/null 2>&1 || missing+=(npm)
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
"$(dirname "$0")/install_dosx.sh"
