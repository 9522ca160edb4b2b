// Reads of the BIOS data area at segment 0040h.
#pragma once
#include <stdint.h>

// The double word at 0040:006C: timer ticks since midnight (about 18.2 a
// second, 1,193,182 / 65,536), restarting at 0 at midnight.
uint32_t BiosReadTickCount();

// The word at 0040:0013: conventional memory size in KB.
uint16_t BiosReadBaseMemoryKb();
