#!/usr/bin/env bash
# Builds the DOS program, build/dos/KORVANEK.EXE (and KORVANEK.map): every
# source of the program's logic, platform/dos/ and the shared console line
# input (platform/common/line_input.cpp), 16-bit freestanding, linked
# with platform/dos/korvanek.ld to an ELF file and copied out as the EXE.
#
#   KORVANEK_CONTACT_ADDRESS=...  contact line of the usage text (default:
#                                 the cache variable in CMakeLists.txt)
#   DOS_BUILD_DIR=...             output folder (default build/dos)
set -euo pipefail
cd "$(dirname "$0")/.."

out=${DOS_BUILD_DIR:-build/dos}
default_contact=$(sed -n 's/^set(KORVANEK_CONTACT_ADDRESS "\([^"]*\)".*/\1/p' CMakeLists.txt)
contact=${KORVANEK_CONTACT_ADDRESS:-$default_contact}
if [ -z "$contact" ]; then
    echo "build_dos: no contact address (CMakeLists.txt or KORVANEK_CONTACT_ADDRESS)" >&2
    exit 1
fi
case $contact in
    *[\"\\]*) echo "build_dos: the contact address may not hold \" or \\" >&2; exit 1 ;;
esac

gcc_include=$(g++ -print-file-name=include)
flags=(-std=c++17 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
       -fno-asynchronous-unwind-tables -nostdlib -fno-threadsafe-statics -fomit-frame-pointer
       -ffunction-sections -fdata-sections -nostdinc -isystem "$gcc_include" -I.
       -Wall -Wextra -Werror "-DKORVANEK_CONTACT_ADDRESS=\"$contact\"")

rm -rf "$out/obj"
mkdir -p "$out/obj"
shopt -s nullglob
sources=(app/*.cpp console/*.cpp testrun/*.cpp probes/*.cpp results/*.cpp platform/*.cpp
         platform/common/line_input.cpp platform/dos/*.cpp platform/dos/*.S)
objects=()
for source in "${sources[@]}"; do
    object="$out/obj/$(echo "${source%.*}" | tr / _).o"
    g++ "${flags[@]}" -c "$source" -o "$object"
    objects+=("$object")
done

ld -m elf_i386 -T platform/dos/korvanek.ld --gc-sections --no-warn-rwx-segments \
    -Map "$out/KORVANEK.map" -o "$out/korvanek.elf" "${objects[@]}"
objcopy -O binary "$out/korvanek.elf" "$out/KORVANEK.EXE"

bytes=$(stat -c %s "$out/KORVANEK.EXE")
magic=$(head -c 2 "$out/KORVANEK.EXE")
if [ "$magic" != "MZ" ]; then
    echo "build_dos: $out/KORVANEK.EXE does not start with an MZ header" >&2
    exit 1
fi
echo "built $out/KORVANEK.EXE ($bytes bytes)"
