// The FLAGS register and the fixed busy loop of the CPU score.
#include "platform/cpu_flags.h"

static uint16_t PushFlags();
#pragma aux PushFlags = \
    "pushf" \
    "pop ax" \
    __value [__ax] \
    __modify __exact [__ax];

static void PopFlags(uint16_t flags);
#pragma aux PopFlags = \
    "push ax" \
    "popf" \
    __parm [__ax] \
    __modify __exact [];

// The score's constants belong to exactly this loop: 1024 outer passes,
// each a NOP closed by LOOP 65,535 times. Interrupts stay enabled so the
// BIOS tick counter runs.
static void BusyPasses();
#pragma aux BusyPasses = \
    "mov cx, 1024" \
    "outerPass: push cx" \
    "mov cx, 0FFFFh" \
    "innerPass: nop" \
    "loop innerPass" \
    "pop cx" \
    "loop outerPass" \
    __modify __exact [__cx];

uint16_t CpuSaveFlags()
{
    return PushFlags();
}

void CpuLoadFlags(uint16_t flags)
{
    PopFlags(flags);
}

void CpuBusyLoop()
{
    BusyPasses();
}
