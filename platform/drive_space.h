// Space on the current drive.
#pragma once
#include <stdint.h>

// INT 21h AH=36h, DL=0: bytes of all clusters (AX * CX * DX) as a signed
// 32-bit value, at most 2,147,483,647 for a larger drive, or -1 when DOS
// reports the drive invalid (AX = FFFFh).
int32_t DriveCapacityBytes();

// INT 21h AH=36h, DL=0: bytes of the free clusters (AX * CX * BX) as a
// signed 32-bit value, at most 2,147,483,647, or -1 when DOS reports the
// drive invalid.
int32_t DriveFreeBytes();
