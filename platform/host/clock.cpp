#include "platform/clock.h"
#include <time.h>
#include "platform/host/ticks.h"

uint64_t LocalMicrosecondsSinceMidnight()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    uint64_t second = (uint64_t)(local.tm_sec > 59 ? 59 : local.tm_sec);
    uint64_t secondsSinceMidnight = (uint64_t)local.tm_hour * 3600 + (uint64_t)local.tm_min * 60 + second;
    return secondsSinceMidnight * 1000000 + (uint64_t)now.tv_nsec / 1000;
}

TimeOfDay DosGetTime()
{
    uint64_t microseconds = LocalMicrosecondsSinceMidnight();
    uint64_t seconds = microseconds / 1000000;
    TimeOfDay time;
    time.hours = (uint8_t)(seconds / 3600);
    time.minutes = (uint8_t)(seconds / 60 % 60);
    time.seconds = (uint8_t)(seconds % 60);
    time.hundredths = (uint8_t)(microseconds / 10000 % 100);
    return time;
}
