#include "probes/vesa_probe.h"
#include "state/run_state.h"
#include "platform/vesa.h"

// Offsets in the VBE controller information block.
static const uint16_t kVbeVersionOffset = 0x04;
static const uint16_t kVbeOemPointerOffset = 0x06;  // offset word, then segment word
static const uint16_t kVbeTotalMemoryOffset = 0x12;  // 64 KB blocks
static const uint16_t kOemBytes = 255;
static const uint16_t kVbeSuccess = 0x004F;  // AL = 4Fh: supported, AH = 0: done

void ProbeVesa()
{
    uint8_t* scratch = runState.vesaScratch;
    uint16_t status = VesaGetControllerInfo(scratch);  // INT 10h AX=4F00h
    SetMeasurementS32(kVideoMemoryKbOffset, (int32_t)LoadU16(scratch + kVbeTotalMemoryOffset) * 64);
    SetMeasurementU16(kVesaVersionOffset, LoadU16(scratch + kVbeVersionOffset));

    // Without a VESA BIOS the block holds no pointer (a zero one would read
    // the interrupt vectors as the maker's text): the text stays empty.
    uint8_t* oemName = MeasurementField(kVesaOemNameOffset);
    for (uint16_t i = 0; i <= kOemBytes; ++i) oemName[i] = 0;
    bool answered = status == kVbeSuccess && scratch[0] == 'V' && scratch[1] == 'E' && scratch[2] == 'S' &&
                    scratch[3] == 'A';
    if (answered) {
        ReadRealModeMemory(LoadU16(scratch + kVbeOemPointerOffset + 2), LoadU16(scratch + kVbeOemPointerOffset),
                           oemName + 1, kOemBytes);
        uint8_t length = 0;
        while (length < kOemBytes && oemName[1 + length] != 0) ++length;
        oemName[0] = length;
    }

    // Most BIOSes fail a mode they lack without writing the buffer: the
    // attributes byte is cleared before each call, so that such a mode reads
    // as unsupported instead of keeping the answer of the call before.
    for (uint16_t i = 0; i < 256; ++i) {
        scratch[0] = 0;
        VesaGetModeInfo((uint16_t)(0x100 + i), scratch);  // INT 10h AX=4F01h
        if (scratch[0] & 1) runState.vesaModeFlags[i] = 1;
    }
}
