// Processor class at start-up and the CPU speed score.
#pragma once
#include <stdint.h>

// FLAGS bits 12-15: all set on the 8086/8088, fixed clear in real mode on
// the 80286, settable on the 80386 and later. Sets startupCpuClass.
void DetectCpuClass();

// detectedCpu, detectedNpu (always 0) and cpuScore from one run of the busy
// loop, scaled by the constant of selectedCpuClass.
void ProbeCpu();

// The score for a tick reading before (t0) and after (t1) the loop.
int32_t CpuScoreFor(uint8_t cpuClass, uint32_t t0, uint32_t t1);
