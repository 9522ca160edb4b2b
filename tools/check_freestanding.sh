#!/usr/bin/env bash
# Compiles every source of the program's logic as the DOS build does:
# 16-bit, freestanding, no exceptions or RTTI, and no headers but the
# compiler's own <stdint.h> and <stddef.h>.
set -euo pipefail
cd "$(dirname "$0")/.."
gcc_include=$(g++ -print-file-name=include)
status=0
for source in app/*.cpp console/*.cpp testrun/*.cpp probes/*.cpp results/*.cpp platform/*.cpp; do
    if ! g++ -std=c++17 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
        -nostdinc -isystem "$gcc_include" -I. -Wall -Wextra -Werror -c "$source" -o /dev/null; then
        echo "not freestanding: $source" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "freestanding check: every core source compiles for the 16-bit target"
exit $status
