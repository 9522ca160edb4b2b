// VESA BIOS extension and reads of real-mode memory.
#include "platform/vesa.h"

// INT 10h AX=4F00h (controller information) or AX=4F01h (mode information
// of mode CX) into ES:DI, a 256-byte buffer in DGROUP; AX as the BIOS left
// it. Video BIOSes are known to change registers they do not answer in:
// all others are kept.
static uint16_t BiosVesaCall(uint16_t function, uint16_t mode, uint8_t* buffer);
#pragma aux BiosVesaCall = \
    "push bp" \
    "push si" \
    "push di" \
    "push bx" \
    "push cx" \
    "push dx" \
    "push ds" \
    "push es" \
    "push ds" \
    "pop es" \
    "int 10h" \
    "pop es" \
    "pop ds" \
    "pop dx" \
    "pop cx" \
    "pop bx" \
    "pop di" \
    "pop si" \
    "pop bp" \
    __parm [__ax] [__cx] [__di] \
    __value [__ax] \
    __modify __exact [__ax];

uint16_t VesaGetControllerInfo(uint8_t* buffer)
{
    return BiosVesaCall(0x4F00, 0, buffer);  // INT 10h AX=4F00h: controller information
}

void VesaGetModeInfo(uint16_t mode, uint8_t* buffer)
{
    BiosVesaCall(0x4F01, mode, buffer);  // INT 10h AX=4F01h: mode information
}

// Copies CX bytes from AX:SI to DS:DI; DS points at the source only inside.
static void CopyFarBytes(uint16_t segment, uint16_t offset, uint8_t* dest, uint16_t count);
#pragma aux CopyFarBytes = \
    "push es" \
    "push ds" \
    "pop es" \
    "push ds" \
    "mov ds, ax" \
    "rep movsb" \
    "pop ds" \
    "pop es" \
    __parm [__ax] [__si] [__di] [__cx] \
    __modify __exact [__si __di __cx];

void ReadRealModeMemory(uint16_t segment, uint16_t offset, uint8_t* dest, uint16_t count)
{
    CopyFarBytes(segment, offset, dest, count);
}
