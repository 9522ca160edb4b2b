#include "probes/memory_probe.h"
#include "state/run_state.h"
#include "platform/bios_data.h"
#include "platform/heap.h"
#include "platform/xms.h"

static const uint8_t kXmsInstalled = 0x80;

void ProbeMemory()
{
    SetMeasurementU16(kHeapFreeOffset, (uint16_t)HeapTotalFreeBytes());
    SetMeasurementU16(kHeapLargestOffset, (uint16_t)HeapLargestFreeBlock());
    SetMeasurementU16(kBaseMemoryKbOffset, BiosReadBaseMemoryKb());  // 0040:0013
}

void ProbeXms()
{
    uint16_t largestKb = 0;
    uint16_t totalKb = 0;
    if (XmsInstallationCheck() == kXmsInstalled) {  // INT 2Fh AX=4300h
        uint32_t entryPoint = XmsGetEntryPoint();    // INT 2Fh AX=4310h
        XmsQueryFreeMemory(entryPoint, &largestKb, &totalKb);  // function 08h
    }
    SetMeasurementU16(kXmsTotalKbOffset, totalKb);
    SetMeasurementU16(kXmsLargestKbOffset, largestKb);
}
