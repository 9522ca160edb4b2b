// VESA BIOS extension and reads of real-mode memory.
#include "platform/vesa.h"
#include "platform/dos/bios_dos_calls.h"

// The 256-byte buffers lie in DGROUP, so ES:DI (ES = DS) reaches them.
// Video BIOSes are known to change registers they do not answer in.
uint16_t VesaGetControllerInfo(uint8_t* buffer)
{
    return CallVideoBios(0x4F00, 0, 0, buffer);  // INT 10h AX=4F00h: controller information
}

void VesaGetModeInfo(uint16_t mode, uint8_t* buffer)
{
    CallVideoBios(0x4F01, 0, mode, buffer);  // INT 10h AX=4F01h: mode information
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
