// An 80x25 terminal fed with what the Linux program writes to its pseudo-
// terminal, read back as the PC screen a user sees: each cell's glyph as its
// CP437 code, its colours and blink as the PC attribute, and the cursor.
#pragma once
#include <stddef.h>
#include <string>
#include <vector>
#include "platform/common/text_screen.h"

struct VTerm;
struct VTermScreen;

class TerminalEmulator {
public:
    TerminalEmulator();
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator&) = delete;
    TerminalEmulator& operator=(const TerminalEmulator&) = delete;

    // The size of the window, as the pseudo-terminal reports it; a snapshot
    // shows cells outside it as blanks.
    void Resize(int rows, int columns);
    void Feed(const char* bytes, size_t count);
    Snapshot TakeSnapshot() const;
    // Cells a PC text screen cannot show: a glyph outside CP437, a colour
    // outside the 16, bold, underline, italic, reverse, strike. One line each.
    std::vector<std::string> ForeignCells() const;

    int bells = 0;
    int scrolledLines = 0;      // rows pushed off the top
    bool titleSet = false;      // window or icon title changed
    bool cursorVisible = true;
    bool alternateScreen = false;
    std::string replies;        // answers to queries, to write back to the program

private:
    VTerm* vterm_;
    VTermScreen* screen_;
};
