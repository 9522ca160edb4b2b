// The BIOS data area at segment 0040h.
#include "platform/bios_data.h"

// 0040:006C, ticks since midnight. The timer interrupt updates both words:
// with interrupts off for the two loads (POPF gives IF back as it was), the
// low and high words always belong to the same count.
static uint32_t ReadTickWords();
#pragma aux ReadTickWords = \
    "push ds" \
    "mov ax, 40h" \
    "mov ds, ax" \
    "pushf" \
    "cli" \
    "mov ax, ds:[6Ch]" \
    "mov dx, ds:[6Eh]" \
    "popf" \
    "pop ds" \
    __value [__dx __ax] \
    __modify __exact [__ax __dx];

uint32_t BiosReadTickCount()
{
    return ReadTickWords();
}

uint16_t BiosReadBaseMemoryKb()
{
    // 0040:0013: conventional memory in KB.
    return *(const volatile uint16_t __far*)0x00400013UL;
}
