// DOS time of day.
#include "platform/clock.h"

TimeOfDay DosGetTime()
{
    uint16_t ax = 0x2C00;  // INT 21h AH=2Ch: get time
    uint16_t cx;
    uint16_t dx;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "memory");
    TimeOfDay time;
    time.hours = (uint8_t)(cx >> 8);
    time.minutes = (uint8_t)cx;
    time.seconds = (uint8_t)(dx >> 8);
    time.hundredths = (uint8_t)dx;
    return time;
}
