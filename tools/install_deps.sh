#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# clang and libclang-rt-14-dev: the libFuzzer targets; nlohmann-json3-dev and
# libcli11-dev: korvanek-report; chromium: its HTML page tested headless; bash
# and dash: the shells the job-control tests run the program under.
packages=(g++ cmake make pkg-config libgtest-dev libvterm-dev faketime dosbox strace bash dash
          clang libclang-rt-14-dev nlohmann-json3-dev libcli11-dev chromium)
missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
