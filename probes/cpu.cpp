#include "probes/cpu.h"
#include "state/run_state.h"
#include "platform/bios_data.h"
#include "platform/cpu_flags.h"
#include "platform/fpu.h"

static const uint16_t kHighFlagBits = 0xF000;

void DetectCpuClass()
{
    uint8_t cpuClass = 0;
    uint16_t flags = CpuSaveFlags();  // PUSHF
    CpuLoadFlags((uint16_t)(flags & ~kHighFlagBits));  // POPF
    uint16_t readBack = CpuSaveFlags();
    if ((readBack & kHighFlagBits) != kHighFlagBits) {
        cpuClass = 1;
        CpuLoadFlags((uint16_t)(flags | kHighFlagBits));
        readBack = CpuSaveFlags();
        if ((readBack & kHighFlagBits) != 0) cpuClass = 2;
    }
    CpuLoadFlags(flags);
    startupCpuClass = cpuClass;
}

uint8_t DetectNpuClass(uint8_t cpuClass)
{
    if (!FpuPresent()) return kNoNpu;
    if (cpuClass == 0) return kNpu8087;
    return FpuComparesInfinitiesEqual() ? kNpu80287 : kNpu80387;
}

// Scale of the score by the class chosen in the menu, 1 to 4.
static const int32_t kScoreConstants[4] = {0x1C00240F, 0x18001C11, 0x14000809, 0x17FFF80C};

int32_t CpuScoreFor(uint8_t cpuClass, uint32_t t0, uint32_t t1)
{
    int32_t constant = kScoreConstants[(uint8_t)(cpuClass - 1) & 3];
    int32_t spanTicks = (int32_t)(t1 - t0 + 1);
    if (spanTicks < 0) spanTicks = (int32_t)(0u - (uint32_t)spanTicks);
    // Only a loop of a whole day less one tick gives 0; count it as 1.
    if (spanTicks == 0) spanTicks = 1;
    return constant / spanTicks / 18;
}

void ProbeCpu()
{
    SetMeasurementU8(kDetectedCpuOffset, startupCpuClass);
    SetMeasurementU8(kDetectedNpuOffset, DetectNpuClass(startupCpuClass));
    uint32_t t0 = BiosReadTickCount();  // 0040:006C
    CpuBusyLoop();
    uint32_t t1 = BiosReadTickCount();
    SetMeasurementS32(kCpuScoreOffset, CpuScoreFor(runState.selectedCpuClass, t0, t1));
}
