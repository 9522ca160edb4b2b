// Screen and keyboard primitives on the BIOS, with the console record
// (cursorColumn, cursorRow, textAttribute) kept in RunState.
#pragma once
#include <stdint.h>
#include "state/run_state.h"

// Key codes: the character code, or 256 + the scan code for keys without one.
const uint16_t kKeyCtrlC = 3;
const uint16_t kKeyEnter = 13;
const uint16_t kKeyEscape = 27;
const uint16_t kKeyUp = 256 + 72;
const uint16_t kKeyDown = 256 + 80;

bool KeyPressed();
uint16_t ReadKey();
// Drops at most one keystroke that is already waiting.
void DiscardPendingKey();
// Returns once a keystroke is waiting, leaving it queued.
void WaitUntilKeyPressed();

void SetCursor(uint8_t column, uint8_t row);
// Only bit 0 of blink counts; foreground and background are not masked.
void SetTextColor(uint8_t foreground, uint8_t background, uint8_t blink);
// Writes the text at the cursor in textAttribute; the cursor follows each
// character and wraps to the next row after column 79. Nothing scrolls.
void WriteText(TextRef text);
// Every cell becomes character 0 with attribute 0; cursor and record stay.
void ClearScreen();
// Text mode 3: blank light grey screen, hardware cursor home; the record stays.
void ResetTextMode();
