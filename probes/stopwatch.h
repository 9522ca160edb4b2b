// The one stopwatch of the program, in BIOS ticks.
#pragma once
#include <stdint.h>

void StartStopwatch();
// |now - stopwatchStart| in 32-bit two's complement; a span across midnight
// yields the start count minus the current count.
int32_t ElapsedTicks();
