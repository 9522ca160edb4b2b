#!/usr/bin/env bash
# Compiles every source of the program's logic with both of its compilers,
# freestanding, no exceptions or RTTI, and no headers but <stdint.h> and
# <stddef.h>, every warning an error:
#   - g++ in C++11 with -Wpedantic (the C++ both compilers accept is C++98
#     plus static_assert and nullptr);
#   - Open Watcom's 16-bit C++ for the 8086, as the DOS build compiles it
#     (tools/watcom_tools.sh finds or builds it);
#   - and, for the faults of a 16-bit int that Open Watcom compiles without
#     a word (12 * 1024 * 1024 is 0 there), clang's syntax check for a
#     target whose int is 16 bits and long and pointers as in the small
#     model (MSP430: int 16, long 32, pointers 16 bits): no code is made.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
sources=(app/*.cpp console/*.cpp testrun/*.cpp probes/*.cpp results/*.cpp state/*.cpp platform/*.cpp
         platform/common/*.cpp)

# shellcheck source=tools/watcom_tools.sh
. tools/watcom_tools.sh
if ! command -v clang++ >/dev/null 2>&1; then
    echo "check_freestanding: clang++ is missing (make deps-test installs it)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc_include=$(g++ -print-file-name=include)
status=0
for source in "${sources[@]}"; do
    if ! g++ -std=c++11 -Wpedantic -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
        -nostdinc -isystem "$gcc_include" -I. -Wall -Wextra -Werror -c "$source" -o /dev/null; then
        echo "not freestanding with g++: $source" >&2
        status=1
    fi
    if ! "$watcom_cxx" -zq -0 -ms -s -zl -os -bt=dos -zastd=c++11 -wx -we -fr -D__STDC_LIMIT_MACROS \
        "-I$watcom_include" -I. "$source" "-fo=$work/core.obj"; then
        echo "not freestanding with Open Watcom: $source" >&2
        status=1
    fi
    if ! clang++ --target=msp430 -std=c++11 -Wpedantic -fsyntax-only -ffreestanding -fno-exceptions -fno-rtti \
        -I. -Wall -Wextra -Werror "$source"; then
        echo "not right with a 16-bit int: $source" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "freestanding check: every core source compiles with g++ and with Open Watcom's 16-bit C++, and with a 16-bit int"
exit $status
