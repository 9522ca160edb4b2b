// XMS driver.
#pragma once
#include <stdint.h>

// INT 2Fh AX=4300h: AL as the multiplex handler returns it (80h: a driver
// is installed).
uint8_t XmsInstallationCheck();

// INT 2Fh AX=4310h: the driver's far entry point ES:BX, as segment * 65536
// + offset. Only called after a check that answered 80h.
uint32_t XmsGetEntryPoint();

// Driver function 08h (query free extended memory), a far call of the entry
// point with AH=08h: AX = largest free block in KB, DX = total free in KB.
// BL (error code) is not reported.
void XmsQueryFreeMemory(uint32_t entryPoint, uint16_t* largestKb, uint16_t* totalKb);
