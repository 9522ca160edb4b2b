// BIOS keyboard.
#include "platform/keyboard.h"

static const uint8_t kZeroFlag = 0x40;  // in AH after LAHF

// INT 16h AH=01h: check for keystroke; ZF set when none. The flags as LAHF
// gives them.
static uint8_t BiosCheckKeystroke();
#pragma aux BiosCheckKeystroke = \
    "mov ah, 1" \
    "int 16h" \
    "lahf" \
    "mov al, ah" \
    __value [__al] \
    __modify __exact [__ax];

// INT 16h AH=00h: read keystroke.
static uint16_t BiosReadKeystroke();
#pragma aux BiosReadKeystroke = \
    "xor ah, ah" \
    "int 16h" \
    __value [__ax] \
    __modify __exact [__ax];

bool KeyboardCheck()
{
    return (BiosCheckKeystroke() & kZeroFlag) == 0;
}

uint16_t KeyboardRead()
{
    return BiosReadKeystroke();
}
