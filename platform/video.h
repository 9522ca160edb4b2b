// BIOS video services of display page 0 in 80x25 colour text mode.
#pragma once
#include <stdint.h>

// INT 10h AH=02h: moves the hardware cursor of page 0. No range check.
void VideoSetCursor(uint8_t column, uint8_t row);

// INT 10h AH=09h, BH=0, CX=1: puts one character with its attribute into the
// cell at the hardware cursor. The cursor does not move and no code is a
// control code. A cursor beyond row 24 writes nothing visible.
void VideoWriteCharAttr(uint8_t character, uint8_t attribute);

// INT 10h AX=0003h: 80x25 text, bit 7 of the attribute blinks, every cell a
// space with attribute 7, hardware cursor at column 0, row 0.
void VideoSetMode3();

// The 4000 bytes at B800:0000 become 0: character 0, attribute 0 everywhere.
// The hardware cursor does not move.
void VideoClearMemory();
