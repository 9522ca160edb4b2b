// BIOS video of display page 0 and the colour text memory at B800h.
#include "platform/video.h"
#include "platform/dos/bios_dos_calls.h"

// INT 10h AH=02h: set cursor position, BH = page 0, DH row, DL column.
static void BiosSetCursor(uint16_t rowColumn);
#pragma aux BiosSetCursor = \
    "mov ah, 2" \
    "xor bh, bh" \
    "int 10h" \
    __parm [__dx] \
    __modify __exact [__ax __bh];

// INT 10h AH=09h: character AL and attribute BL at the cursor, BH = page 0,
// CX = one copy.
static void BiosWriteCharAttr(uint8_t character, uint8_t attribute);
#pragma aux BiosWriteCharAttr = \
    "mov ah, 9" \
    "xor bh, bh" \
    "mov cx, 1" \
    "int 10h" \
    __parm [__al] [__bl] \
    __modify __exact [__ax __bh __cx];

static uint16_t VideoBiosKeepingRegisters(uint16_t ax, uint16_t bx, uint16_t cx, uint8_t* di);
#pragma aux VideoBiosKeepingRegisters = \
    "push bp" \
    "push si" \
    "push di" \
    "push bx" \
    "push cx" \
    "push dx" \
    "push ds" \
    "push es" \
    "push ds" \
    "pop es" \
    "int 10h" \
    "pop es" \
    "pop ds" \
    "pop dx" \
    "pop cx" \
    "pop bx" \
    "pop di" \
    "pop si" \
    "pop bp" \
    __parm [__ax] [__bx] [__cx] [__di] \
    __value [__ax] \
    __modify __exact [__ax];

uint16_t CallVideoBios(uint16_t ax, uint16_t bx, uint16_t cx, uint8_t* di)
{
    return VideoBiosKeepingRegisters(ax, bx, cx, di);  // INT 10h
}

// The 2000 words at B800:0000 become 0.
static void ClearColourText();
#pragma aux ClearColourText = \
    "push es" \
    "mov ax, 0B800h" \
    "mov es, ax" \
    "xor di, di" \
    "mov cx, 2000" \
    "xor ax, ax" \
    "rep stosw" \
    "pop es" \
    __modify __exact [__ax __cx __di];

void VideoSetCursor(uint8_t column, uint8_t row)
{
    BiosSetCursor((uint16_t)(row << 8 | column));  // INT 10h AH=02h
}

void VideoWriteCharAttr(uint8_t character, uint8_t attribute)
{
    BiosWriteCharAttr(character, attribute);  // INT 10h AH=09h
}

void VideoSetMode3()
{
    // INT 10h AX=0003h: 80x25 colour text. Some video BIOSes change
    // registers on a mode set.
    CallVideoBios(0x0003, 0, 0, nullptr);
}

void VideoClearMemory()
{
    ClearColourText();  // B800:0000, 80 x 25 cells of character + attribute
}
