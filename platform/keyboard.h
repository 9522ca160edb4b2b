// BIOS keyboard services.
#pragma once
#include <stdint.h>

// INT 16h AH=01h: true (ZF clear) when a keystroke is waiting; nothing is
// removed, so repeated calls report the same keystroke.
bool KeyboardCheck();

// INT 16h AH=00h: waits for a keystroke and removes it. Returns AX:
// scan code in the high byte, character code in the low byte.
uint16_t KeyboardRead();
