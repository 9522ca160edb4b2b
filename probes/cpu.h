// Processor class at start-up, the coprocessor class and the CPU speed score.
#pragma once
#include <stdint.h>

// FLAGS bits 12-15: all set on the 8086/8088, fixed clear in real mode on
// the 80286, settable on the 80386 and later. Sets startupCpuClass.
void DetectCpuClass();

// The coprocessor classes of detectedNpu.
enum NpuClass {
    kNpu8087 = 0,
    kNpu80287 = 1,
    kNpu80387 = 2,  // or later: a 486DX's or Pentium's own unit too
    kNoNpu = 3
};

// The coprocessor beside a processor of that class (a detectedCpu code):
// none when no unit answers; with one, an 8087 on an 8086/8088 (the only
// unit that fits there), an 80287 where the unit compares +infinity equal
// to -infinity, else an 80387 or later.
uint8_t DetectNpuClass(uint8_t cpuClass);

// detectedCpu, detectedNpu and cpuScore from one run of the busy loop,
// scaled by the constant of selectedCpuClass.
void ProbeCpu();

// The score for a tick reading before (t0) and after (t1) the loop.
int32_t CpuScoreFor(uint8_t cpuClass, uint32_t t0, uint32_t t1);
