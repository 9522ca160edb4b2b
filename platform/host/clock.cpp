#include "platform/clock.h"
#include <time.h>

TimeOfDay DosGetTime()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    TimeOfDay time;
    time.hours = (uint8_t)local.tm_hour;
    time.minutes = (uint8_t)local.tm_min;
    time.seconds = (uint8_t)(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second
    time.hundredths = (uint8_t)(now.tv_nsec / 10000000);
    return time;
}
