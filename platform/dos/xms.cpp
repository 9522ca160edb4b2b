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
    // A driver may change the high halves of 32-bit registers, which
    // compiled code keeps values in: every register is saved around the
    // call, and the answers are put into the saved AX and DX so that popal
    // hands them out. The entry point is pushed as the far pointer the call
    // goes through (offset word, then segment word), as a stack operand
    // would move with the pushes.
    uint16_t ax;
    uint16_t dx;
    asm volatile("pushal\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "pushl %[entry]\n\t"
                 "movw $0x0800, %%ax\n\t"  // driver function 08h: query free extended memory
                 "lcallw *(%%esp)\n\t"     // BL: error code, not reported
                 "addl $4, %%esp\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "movw %%ax, 28(%%esp)\n\t"  // the saved EAX
                 "movw %%dx, 20(%%esp)\n\t"  // the saved EDX
                 "popal"
                 : "=a"(ax), "=d"(dx)
                 : [entry] "r"(entryPoint)
                 : "cc", "memory");
    *largestKb = ax;
    *totalKb = dx;
}
