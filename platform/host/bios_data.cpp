// The BIOS data area has no home on Linux: the tick counter comes from the
// local time of day, the memory size is a PC's.
#include "platform/bios_data.h"
#include "platform/host/terminal.h"
#include "platform/host/ticks.h"

static const uint64_t kPitHz = 1193182;          // the timer chip's input clock
static const uint64_t kPitCountsPerTick = 65536;  // one tick per full count

uint32_t TicksAtTimeOfDay(uint64_t microsecondsSinceMidnight)
{
    // At most 86,400 * 10^6 * 1,193,182 (about 1.0e17): far inside 64 bits.
    return (uint32_t)(microsecondsSinceMidnight * kPitHz / (kPitCountsPerTick * 1000000));
}

uint32_t BiosReadTickCount()
{
    // A label drawn just before a measurement is shown before it starts.
    FlushScreenIfChanged();
    return TicksAtTimeOfDay(LocalMicrosecondsSinceMidnight());
}

uint16_t BiosReadBaseMemoryKb()
{
    // 0040:0013 of a PC with the full 640 KB of conventional memory.
    return 640;
}
