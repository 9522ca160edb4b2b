#include "probes/stopwatch.h"
#include "state/run_state.h"
#include "platform/bios_data.h"

void StartStopwatch()
{
    runState.stopwatchStart = BiosReadTickCount();  // 0040:006C
}

int32_t ElapsedTicks()
{
    int32_t ticks = (int32_t)(BiosReadTickCount() - runState.stopwatchStart);
    if (ticks < 0) ticks = (int32_t)(0u - (uint32_t)ticks);
    return ticks;
}
