// DOS time of day.
#include "platform/clock.h"

// INT 21h AH=2Ch: get time; CH hours, CL minutes, DH seconds, DL hundredths,
// handed out as DX:AX = CX:DX.
static uint32_t DosGetTimeWords();
#pragma aux DosGetTimeWords = \
    "mov ah, 2Ch" \
    "int 21h" \
    "mov ax, dx" \
    "mov dx, cx" \
    __value [__dx __ax] \
    __modify __exact [__ax __cx __dx];

TimeOfDay DosGetTime()
{
    uint32_t words = DosGetTimeWords();  // INT 21h AH=2Ch
    TimeOfDay time;
    time.hours = (uint8_t)(words >> 24);
    time.minutes = (uint8_t)(words >> 16);
    time.seconds = (uint8_t)(words >> 8);
    time.hundredths = (uint8_t)words;
    return time;
}
