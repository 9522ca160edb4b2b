// No video BIOS on Linux: the VBE calls answer as a BIOS without VBE (the
// buffer stays as it was) and real-mode memory reads as zeros.
#include "platform/vesa.h"

void VesaGetControllerInfo(uint8_t*)
{
}

void VesaGetModeInfo(uint16_t, uint8_t*)
{
}

void ReadRealModeMemory(uint16_t, uint16_t, uint8_t* dest, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) dest[i] = 0;
}
