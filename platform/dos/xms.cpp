// XMS driver, through the multiplex interrupt and the driver's far entry.
#include "platform/xms.h"

uint8_t XmsInstallationCheck()
{
    uint16_t ax = 0x4300;  // INT 2Fh AX=4300h: XMS installation check
    asm volatile("int $0x2F" : "+a"(ax) : : "memory");
    return (uint8_t)ax;
}

uint32_t XmsGetEntryPoint()
{
    uint16_t ax = 0x4310;  // INT 2Fh AX=4310h: driver entry point in ES:BX
    uint16_t segment;
    uint16_t offset;
    asm volatile("pushw %%es\n\t"
                 "int $0x2F\n\t"
                 "movw %%es, %[segment]\n\t"
                 "popw %%es"
                 : "+a"(ax), "=b"(offset), [segment] "=r"(segment)
                 :
                 : "memory");
    return (uint32_t)segment << 16 | offset;
}

void XmsQueryFreeMemory(uint32_t entryPoint, uint16_t* largestKb, uint16_t* totalKb)
{
    // In memory the value is offset word, then segment word: a far pointer.
    uint16_t ax = 0x0800;  // driver function 08h: query free extended memory
    uint16_t dx;
    asm volatile("lcallw *%[entry]"
                 : "+a"(ax), "=d"(dx)
                 : [entry] "m"(entryPoint)
                 : "bx", "memory");  // BL: error code, not reported
    *largestKb = ax;
    *totalKb = dx;
}
