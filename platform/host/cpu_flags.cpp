// FLAGS and the busy loop of the CPU score, on the host processor.
#include "platform/cpu_flags.h"
#include "platform/host/terminal.h"

static const int kOuterPasses = 1024;

#if defined(__x86_64__)

// Only the bits a program may hand to POPF: never TF (single step) or DF,
// which compiled code expects clear.
static const uint16_t kLoadableFlags = (uint16_t)~0x0500;

uint16_t CpuSaveFlags()
{
    uint16_t flags;
    // PUSHF (16-bit). Step over the red zone, where the compiler may keep locals.
    asm volatile("lea -128(%%rsp), %%rsp\n\t"
                 "pushfw\n\t"
                 "popw %0\n\t"
                 "lea 128(%%rsp), %%rsp"
                 : "=r"(flags)
                 :
                 : "memory");
    return flags;
}

void CpuLoadFlags(uint16_t flags)
{
    uint16_t current = CpuSaveFlags();
    uint16_t loaded = (uint16_t)((flags & kLoadableFlags) | (current & ~kLoadableFlags));
    // POPF (16-bit): in user mode the processor keeps IOPL and IF as they are.
    asm volatile("lea -128(%%rsp), %%rsp\n\t"
                 "pushw %0\n\t"
                 "popfw\n\t"
                 "lea 128(%%rsp), %%rsp"
                 :
                 : "r"(loaded)
                 : "memory", "cc");
}

void CpuBusyLoop()
{
    FlushScreenIfChanged();
    for (int pass = 0; pass < kOuterPasses; ++pass) {
        // The inner loop of the score: a NOP closed by LOOP, 65,535 passes.
        // In 64-bit mode LOOP counts in RCX; it starts from FFFFh as CX would.
        asm volatile("mov $0xFFFF, %%ecx\n"
                     "1:\n\t"
                     "nop\n\t"
                     "loop 1b"
                     :
                     :
                     : "rcx", "memory");
        CheckForBreak();  // Ctrl-C during the probe; between passes only
    }
}

#else

// No x86 FLAGS: an 80386 in real mode, where bits 12-14 (IOPL, NT) take
// what is loaded and bit 15 stays clear, so the start-up test finds class 2.
static uint16_t emulatedFlags = 0x0002;

uint16_t CpuSaveFlags()
{
    return emulatedFlags;
}

void CpuLoadFlags(uint16_t flags)
{
    emulatedFlags = (uint16_t)((flags & 0x7FFF) | 0x0002);
}

void CpuBusyLoop()
{
    FlushScreenIfChanged();
    for (int pass = 0; pass < kOuterPasses; ++pass) {
        for (volatile uint32_t count = 0xFFFF; count != 0; count = count - 1) {
        }
        CheckForBreak();
    }
}

#endif
