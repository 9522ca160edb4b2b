// VESA BIOS extension and real-mode memory.
#pragma once
#include <stdint.h>

// INT 10h AX=4F00h, ES:DI = buffer (256 bytes): a BIOS with VBE fills the
// controller information and answers 004Fh; one without leaves the buffer
// as it was, and AX mostly too. Returns AX as the BIOS left it.
uint16_t VesaGetControllerInfo(uint8_t* buffer);

// INT 10h AX=4F01h, CX = mode, ES:DI = buffer (256 bytes): mode
// information, or the buffer untouched when the BIOS does not write it.
void VesaGetModeInfo(uint16_t mode, uint8_t* buffer);

// Copies count bytes of real-mode memory at segment:offset into dest.
void ReadRealModeMemory(uint16_t segment, uint16_t offset, uint8_t* dest, uint16_t count);
