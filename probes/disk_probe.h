#pragma once
#include <stdint.h>
// Capacity and free space of the current drive and the two copy rates; a
// rate is 0 when its pass met a failed request, a short read or write, or a
// source that was not written whole.
void ProbeDisk();
// A copy rate from the numerator and the ticks a pass took.
int32_t DiskRate(int32_t numerator, int32_t elapsedTicks);
