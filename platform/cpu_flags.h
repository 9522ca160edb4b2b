// The processor's 16-bit FLAGS register.
#pragma once
#include <stdint.h>

// PUSHF: the current FLAGS.
uint16_t CpuSaveFlags();

// POPF: loads FLAGS from the value; bits the processor cannot change in
// this mode keep what the processor gives them.
void CpuLoadFlags(uint16_t flags);

// The fixed busy loop of the CPU score: 1024 outer passes around an inner
// loop of a NOP closed by LOOP on a 16-bit counter from FFFFh, interrupts
// enabled. Never shortened or removed by the compiler.
void CpuBusyLoop();
