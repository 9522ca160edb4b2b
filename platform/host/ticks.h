// The BIOS tick counter on a clock without a timer chip.
#pragma once
#include <stdint.h>

// Timer ticks (1,193,182 / 65,536 a second) since midnight at a time of day
// given in microseconds since midnight: 0 at midnight, 1,573,042 just before
// the next one.
uint32_t TicksAtTimeOfDay(uint64_t microsecondsSinceMidnight);

// The local time of day in microseconds since midnight (a leap second counts
// as second 59): the one clock of the tick counter and of DosGetTime.
uint64_t LocalMicrosecondsSinceMidnight();
