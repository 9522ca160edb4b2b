// The terminal as a mirror of the PC text screen: the bytes that bring the
// terminal from what it shows (the shadow) to the cell buffer. Plain ECMA-48:
// CUP per run of changed cells, SGR colours, glyphs as UTF-8, so that no byte
// of a cell ever reaches the terminal as a control code.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "platform/common/text_screen.h"

// Bytes on their way to the terminal. A full buffer goes out to fd with
// write() (async-signal-safe); with fd -1 the bytes stay and overflow is noted.
struct OutputBuffer {
    uint8_t* bytes;
    size_t capacity;
    size_t length;
    int fd;
    bool failed;  // a write() failed or the bytes did not fit
    int error;    // errno of the failed write(), 0 for an overflow
};

void PutBytes(OutputBuffer* out, const void* bytes, size_t count);
void PutText(OutputBuffer* out, const char* text);
// Sends what is buffered; false when a write fails (the bytes are dropped).
bool FlushOutput(OutputBuffer* out);

// What the terminal shows, as far as this program knows.
struct TerminalShadow {
    uint8_t cells[kScreenBytes];
    bool cellsKnown;        // false: draw every cell
    int attribute;          // attribute of the last SGR sent, -1 unknown
    int cursorColumn;       // where the terminal cursor is left, -1 unknown
    int cursorRow;
    int cursorShown;        // 1 shown, 0 hidden, -1 unknown
    int visibleColumns;     // cells beyond these are not drawn (a small terminal)
    int visibleRows;
};

// The terminal content is unknown (start, after a resize or a notice).
void ForgetTerminal(TerminalShadow* shadow);

// Appends to out the changes from shadow to screen: each run of changed
// cells with one CUP, SGR only where the attribute changes, then the cursor
// moved to the hardware cursor and shown, or hidden when it is off screen.
// The shadow then matches the screen.
void ComposeScreenUpdate(const TextScreen* screen, TerminalShadow* shadow, OutputBuffer* out);

// The SGR of a PC attribute: colour n as ANSI {0,4,2,6,1,5,3,7}[n & 7],
// bright foreground as 90-97, background 40-47, bit 7 as blink (SGR 5).
void PutAttribute(OutputBuffer* out, uint8_t attribute);
// CUP to a zero-based column and row.
void PutCursorPosition(OutputBuffer* out, int column, int row);
