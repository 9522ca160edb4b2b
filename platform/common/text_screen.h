// The 80x25 colour text screen of the host and the simulated PC: 4000 bytes
// laid out like B800:0000 (character, attribute per cell) and the hardware
// cursor of page 0.
#pragma once
#include <stdint.h>

const int kScreenColumns = 80;
const int kScreenRows = 25;
const int kScreenBytes = kScreenColumns * kScreenRows * 2;

struct TextScreen {
    uint8_t cells[kScreenBytes];
    uint8_t cursorColumn;
    uint8_t cursorRow;
    uint16_t bellsRung;  // BEL teletyped so far, for a speaker that is not a cell
};

extern TextScreen textScreen;

// The screen as a user saw it at one moment: cells and hardware cursor.
struct Snapshot {
    uint8_t cells[kScreenBytes];
    uint8_t cursorColumn;
    uint8_t cursorRow;
};

// Video mode 3: spaces in attribute 7, cursor home.
void ScreenSetMode3(TextScreen* screen);
// Character and attribute into the cell at the cursor; nothing off screen.
void ScreenPutCell(TextScreen* screen, uint8_t character, uint8_t attribute);
// One byte of standard output: CR, LF, BS and BEL (counted in bellsRung) act
// as on a PC teletype, every other byte takes the cell at the cursor keeping
// its attribute; wraps after column 79 and scrolls the screen up on row 24.
void ScreenTeletype(TextScreen* screen, uint8_t byte);
