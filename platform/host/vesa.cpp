// No video BIOS on Linux: the VBE calls answer as a BIOS without VBE (the
// buffer and AX stay as they were) and real-mode memory reads as zeros.
#include "platform/vesa.h"

uint16_t VesaGetControllerInfo(uint8_t*)
{
    return 0x4F00;
}

void VesaGetModeInfo(uint16_t, uint8_t*)
{
}

void ReadRealModeMemory(uint16_t, uint16_t, uint8_t* dest, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) dest[i] = 0;
}
