// The FLAGS register and the fixed busy loop of the CPU score.
#include "platform/cpu_flags.h"

uint16_t CpuSaveFlags()
{
    uint16_t flags;
    asm volatile("pushfw\n\t"
                 "popw %[flags]"
                 : [flags] "=r"(flags));
    return flags;
}

void CpuLoadFlags(uint16_t flags)
{
    asm volatile("pushw %[flags]\n\t"
                 "popfw"
                 :
                 : [flags] "r"(flags)
                 : "cc");
}

void CpuBusyLoop()
{
    // The score's constants belong to exactly this loop: 1024 outer passes,
    // each a NOP closed by LOOP 65,535 times. Interrupts stay enabled so the
    // BIOS tick counter runs.
    uint16_t cx;
    asm volatile("movw $1024, %%cx\n"
                 "0:\n\t"
                 "pushw %%cx\n\t"
                 "movw $0xFFFF, %%cx\n"
                 "1:\n\t"
                 "nop\n\t"
                 "loop 1b\n\t"
                 "popw %%cx\n\t"
                 "loop 0b"
                 : "=&c"(cx)
                 :
                 : "memory");
}
