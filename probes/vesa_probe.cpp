#include "probes/vesa_probe.h"
#include "state/run_state.h"
#include "platform/vesa.h"

// Offsets in the VBE controller information block.
static const uint16_t kVbeVersionOffset = 0x04;
static const uint16_t kVbeOemPointerOffset = 0x06;  // offset word, then segment word
static const uint16_t kVbeTotalMemoryOffset = 0x12;  // 64 KB blocks
static const uint16_t kOemBytes = 255;

void ProbeVesa()
{
    uint8_t* scratch = runState.vesaScratch;
    VesaGetControllerInfo(scratch);  // INT 10h AX=4F00h
    SetMeasurementS32(kVideoMemoryKbOffset, (int32_t)LoadU16(scratch + kVbeTotalMemoryOffset) * 64);
    SetMeasurementU16(kVesaVersionOffset, LoadU16(scratch + kVbeVersionOffset));

    uint8_t* oemName = MeasurementField(kVesaOemNameOffset);
    ReadRealModeMemory(LoadU16(scratch + kVbeOemPointerOffset + 2), LoadU16(scratch + kVbeOemPointerOffset),
                       oemName + 1, kOemBytes);
    uint8_t length = 0;
    while (length < kOemBytes && oemName[1 + length] != 0) ++length;
    oemName[0] = length;

    // Most BIOSes fail a mode they lack without writing the buffer: the
    // attributes byte is cleared before each call, so that such a mode reads
    // as unsupported instead of keeping the answer of the call before.
    for (uint16_t i = 0; i < 256; ++i) {
        scratch[0] = 0;
        VesaGetModeInfo((uint16_t)(0x100 + i), scratch);  // INT 10h AX=4F01h
        if (scratch[0] & 1) runState.vesaModeFlags[i] = 1;
    }
}
