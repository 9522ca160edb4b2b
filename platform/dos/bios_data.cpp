// The BIOS data area at segment 0040h, read through FS (compiled code never
// uses FS, so it needs no restoring).
#include "platform/bios_data.h"

static const uint16_t kBiosDataSegment = 0x0040;

uint32_t BiosReadTickCount()
{
    // One 32-bit load: the timer interrupt comes only between instructions,
    // so the low and high words always belong to the same count.
    uint32_t ticks;
    asm volatile("movw %w[segment], %%fs\n\t"
                 "movl %%fs:0x6C, %[ticks]"  // 0040:006C: ticks since midnight
                 : [ticks] "=r"(ticks)
                 : [segment] "r"(kBiosDataSegment));
    return ticks;
}

uint16_t BiosReadBaseMemoryKb()
{
    uint16_t sizeKb;
    asm volatile("movw %w[segment], %%fs\n\t"
                 "movw %%fs:0x13, %[sizeKb]"  // 0040:0013: conventional memory in KB
                 : [sizeKb] "=r"(sizeKb)
                 : [segment] "r"(kBiosDataSegment));
    return sizeKb;
}
