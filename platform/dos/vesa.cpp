// VESA BIOS extension and reads of real-mode memory.
#include "platform/vesa.h"

// The buffer lies in the program's segment, so ES:DI (ES = DS) reaches it.
// Video BIOSes are known to change the high halves of 32-bit registers:
// every register is saved around the call.
void VesaGetControllerInfo(uint8_t* buffer)
{
    asm volatile("pushal\n\t"
                 "pushw %%es\n\t"
                 "movw $0x4F00, %%ax\n\t"  // INT 10h AX=4F00h: controller information, ES:DI
                 "int $0x10\n\t"
                 "popw %%es\n\t"
                 "popal"
                 :
                 : "D"(buffer)
                 : "memory");
}

void VesaGetModeInfo(uint16_t mode, uint8_t* buffer)
{
    asm volatile("pushal\n\t"
                 "pushw %%es\n\t"
                 "movw $0x4F01, %%ax\n\t"  // INT 10h AX=4F01h: mode information, CX, ES:DI
                 "int $0x10\n\t"
                 "popw %%es\n\t"
                 "popal"
                 :
                 : "c"(mode), "D"(buffer)
                 : "memory");
}

void ReadRealModeMemory(uint16_t segment, uint16_t offset, uint8_t* dest, uint16_t count)
{
    // DS points at the source only inside this statement.
    asm volatile("pushw %%ds\n\t"
                 "movw %w[segment], %%ds\n\t"
                 "rep movsb\n\t"
                 "popw %%ds"
                 : "+S"(offset), "+D"(dest), "+c"(count)
                 : [segment] "r"(segment)
                 : "memory");
}
