// The terminal as a mirror of the PC text screen: the bytes that bring the
// terminal from what it shows (the shadow) to the cell buffer, and only
// those. Plain ECMA-48: CUP, CUF, SGR, ED (to the end), EL and ECH, glyphs as UTF-8, so
// that no byte of a cell ever reaches the terminal as a control code. The
// erases rely on the terminal filling erased cells with the background of
// the current SGR (as xterm-compatible terminals and the Linux console do).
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
                            // (80: past the last column, a wrap may be pending)
    int cursorRow;
    int cursorShown;        // 1 shown, 0 hidden, -1 unknown
    int visibleColumns;     // cells beyond these are not drawn (a small terminal)
    int visibleRows;
};

// The terminal content is unknown (start, after a resize or a notice, or
// to force a full redraw): the next update clears and draws every cell.
void ForgetTerminal(TerminalShadow* shadow);

// Appends to out the changes from shadow to screen, the shadow then
// matching the screen. Cells that show what the screen holds get nothing;
// the others are drawn row by row, each row reached with CUP. Colours go as
// SGR with only the parameters that change (all of them after SGR 0 when the
// terminal's are unknown): PC colour n as ANSI {0,4,2,6,1,5,3,7}[n & 7],
// bright foreground as 90-97, background 40-47, bit 7 as blink (SGR 5/25).
// A run of blanks that do not blink is erased (ECH, or EL to the row's end)
// where that is shorter than spaces; a short gap on a row is crossed by
// writing its cells again, a longer one by CUF. Glyphs beyond ASCII may be
// two columns wide on some terminals (East Asian ambiguous width): after one,
// a run of glyphs goes on, but nothing relies on the cursor column (no CUF,
// ECH or EL) before the next CUP. When the shadow's cells are unknown, or
// when it costs less, the terminal is first cleared (CUP home, ED) in the
// colour most blank cells have. Last, the cursor goes to the hardware cursor and is
// shown, or is hidden when it is off screen.
void ComposeScreenUpdate(const TextScreen* screen, TerminalShadow* shadow, OutputBuffer* out);

// CUP to a zero-based column and row.
void PutCursorPosition(OutputBuffer* out, int column, int row);
