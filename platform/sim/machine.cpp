// The simulated PC's BIOS data, processor, video BIOS, XMS driver, drive
// space, clock and heap.
#include <stdlib.h>
#include <string.h>
#include "platform/bios_data.h"
#include "platform/clock.h"
#include "platform/cpu_flags.h"
#include "platform/drive_space.h"
#include "platform/fpu.h"
#include "platform/heap.h"
#include "platform/sim/sim_pc.h"
#include "platform/vesa.h"
#include "platform/xms.h"

uint32_t BiosReadTickCount() { return sim.ticks; }
static void NoteProbeService(const char* probe)
{
    if (sim.onProbeService) sim.onProbeService(probe);
}

uint16_t BiosReadBaseMemoryKb()
{
    NoteProbeService("memory");
    return sim.baseMemoryKb;
}

uint16_t CpuSaveFlags()
{
    uint16_t flags = sim.flags;
    if (sim.cpuClass == 0) flags |= 0xF000;   // 8086: always read as set
    if (sim.cpuClass == 1) flags &= 0x0FFF;   // 80286 in real mode: always clear
    if (sim.cpuClass >= 2) flags &= 0x7FFF;   // 80386: bit 15 reserved, clear
    return flags;
}

void CpuLoadFlags(uint16_t flags) { sim.flags = flags; }

void CpuBusyLoop()
{
    NoteProbeService("cpu");
    sim.ticks += sim.busyLoopTicks;
}

bool FpuPresent() { return sim.fpuPresent; }

bool FpuComparesInfinitiesEqual()
{
    // Asked only of a unit that is there: on a PC without one it would wait.
    if (!sim.fpuPresent) abort();
    return sim.fpuComparesInfinitiesEqual;
}

uint16_t VesaGetControllerInfo(uint8_t* buffer)
{
    NoteProbeService("vesa");
    ++sim.vbeCalls[0x4F00];
    if (!sim.vesaPresent) return 0x4F00;
    memcpy(buffer, sim.vesaControllerInfo, 256);
    return sim.vesaControllerAx;
}

void VesaGetModeInfo(uint16_t mode, uint8_t* buffer)
{
    ++sim.vbeCalls[0x4F01];
    auto found = sim.vesaModeAttributes.find(mode);
    if (found == sim.vesaModeAttributes.end()) return;  // failed, nothing written
    // The whole 256-byte block: the attributes, then bytes of the mode's own.
    buffer[0] = found->second;
    for (int i = 1; i < 256; ++i) buffer[i] = (uint8_t)(mode + i);
}

void ReadRealModeMemory(uint16_t segment, uint16_t offset, uint8_t* dest, uint16_t count)
{
    uint32_t linear = (uint32_t)segment * 16 + offset;
    for (uint16_t i = 0; i < count; ++i) dest[i] = sim.realModeMemory[(linear + i) % sim.realModeMemory.size()];
}

uint8_t XmsInstallationCheck()
{
    NoteProbeService("xms");
    return sim.xmsInstallCheck;
}
uint32_t XmsGetEntryPoint() { return 0xC0DE0000; }

void XmsQueryFreeMemory(uint32_t, uint16_t* largestKb, uint16_t* totalKb)
{
    *largestKb = sim.xmsLargestKb;
    *totalKb = sim.xmsTotalKb;
}

int32_t DriveCapacityBytes()
{
    NoteProbeService("disk");
    return sim.driveCapacityBytes;
}
int32_t DriveFreeBytes() { return sim.driveFreeBytes; }

TimeOfDay DosGetTime() { return sim.timeOfDay; }

uint32_t HeapTotalFreeBytes() { return sim.heapBytes; }
uint32_t HeapLargestFreeBlock() { return sim.heapBytes; }
