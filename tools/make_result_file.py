#!/usr/bin/env python3
"""Writes an 806-byte results file from field values, for tests and demos.

Example:
  tools/make_result_file.py OUT.RES --description "P133, 64 MB RAM" --cpu-class 4 \
      --modes 0x101,0x103 --oem "S3 Incorporated. Trio64" --vesa-version 0x0200
"""
import argparse
import struct


def number(text):
    return int(text, 0)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("output")
    p.add_argument("--cpu-class", type=number, default=4)
    p.add_argument("--description", default="", help="text; \\xHH escapes allowed")
    p.add_argument("--modes", default="", help="comma-separated VESA mode numbers 0x100-0x1FF")
    p.add_argument("--detected-cpu", type=number, default=2)
    p.add_argument("--detected-npu", type=number, default=0)
    p.add_argument("--xms-total-kb", type=number, default=15168)
    p.add_argument("--xms-largest-kb", type=number, default=15168)
    p.add_argument("--base-memory-kb", type=number, default=640)
    p.add_argument("--heap-free", type=number, default=32768)
    p.add_argument("--heap-largest", type=number, default=32768)
    p.add_argument("--video-memory-kb", type=number, default=2048)
    p.add_argument("--oem", default="S3 Incorporated. Trio64", help="text; \\xHH escapes allowed")
    p.add_argument("--oem-length", type=number, default=None, help="length byte (default: text length)")
    p.add_argument("--vesa-version", type=number, default=0x0200)
    p.add_argument("--disk-capacity", type=number, default=1065287680)
    p.add_argument("--disk-free", type=number, default=264175616)
    p.add_argument("--disk-byte-rate", type=number, default=32768)
    p.add_argument("--disk-block-rate", type=number, default=5242880)
    p.add_argument("--cpu-score", type=number, default=1242778)
    a = p.parse_args()

    def text_bytes(text):
        return text.encode("latin-1").decode("unicode_escape").encode("latin-1")

    description = text_bytes(a.description)[:254]
    flags = bytearray(256)
    for mode in filter(None, a.modes.split(",")):
        flags[number(mode) - 0x100] = 1
    oem = text_bytes(a.oem)[:255]
    oem_length = len(oem) if a.oem_length is None else a.oem_length
    block = struct.pack("<BBHHHHHi", a.detected_cpu, a.detected_npu, a.xms_total_kb, a.xms_largest_kb,
                        a.base_memory_kb, a.heap_free, a.heap_largest, a.video_memory_kb)
    block += bytes([oem_length]) + oem.ljust(255, b"\0")
    block += struct.pack("<Hiiiii", a.vesa_version, a.disk_capacity, a.disk_free, a.disk_byte_rate,
                         a.disk_block_rate, a.cpu_score)
    assert len(block) == 294
    data = bytes([a.cpu_class]) + bytes([len(description)]) + description.ljust(254, b"\0") + bytes(flags) + block
    assert len(data) == 806
    with open(a.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
