// BIOS keyboard.
#include "platform/keyboard.h"

bool KeyboardCheck()
{
    uint16_t ax = 0x0100;  // INT 16h AH=01h: check for keystroke
    bool waiting;
    asm volatile("int $0x16" : "+a"(ax), "=@ccnz"(waiting) : : "memory");
    return waiting;
}

uint16_t KeyboardRead()
{
    uint16_t ax = 0x0000;  // INT 16h AH=00h: read keystroke
    asm volatile("int $0x16" : "+a"(ax) : : "memory");
    return ax;
}
