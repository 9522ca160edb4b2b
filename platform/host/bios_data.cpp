// The BIOS data area has no home on Linux: the tick counter comes from the
// local time of day, the memory size is a PC's.
#include "platform/bios_data.h"
#include <time.h>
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
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    uint64_t secondsSinceMidnight = (uint64_t)local.tm_hour * 3600 + (uint64_t)local.tm_min * 60 + (uint64_t)local.tm_sec;
    return TicksAtTimeOfDay(secondsSinceMidnight * 1000000 + (uint64_t)now.tv_nsec / 1000);
}

uint16_t BiosReadBaseMemoryKb()
{
    // 0040:0013 of a PC with the full 640 KB of conventional memory.
    return 640;
}
