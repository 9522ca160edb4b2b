// Time of day.
#pragma once
#include <stdint.h>

struct TimeOfDay {
    uint8_t hours;       // CH, 0 to 23
    uint8_t minutes;     // CL
    uint8_t seconds;     // DH
    uint8_t hundredths;  // DL
};

// INT 21h AH=2Ch: the local time of day.
TimeOfDay DosGetTime();
