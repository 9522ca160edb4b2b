// Start-up steps of the DOS program that run before the program's logic,
// and what start.asm leaves for the rest of the DOS platform.
#pragma once
#include <stdint.h>

// Asks DOS for the 32,768-byte heap (INT 21h AH=48h), or for the largest
// block it has when that is refused.
void ReserveHeap();

// The segment of the program's PSP (its command tail at offset 80h), set by
// start.asm.
extern "C" uint16_t pspSegment;
