#include "tests/host/terminal_emulator.h"
#include <stdio.h>
#include <vterm.h>
#include "tests/host/cp437_unicode.h"

namespace {

// ANSI colour index to PC colour number; the same table maps PC to ANSI.
const uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void OnOutput(const char* bytes, size_t count, void* user)
{
    static_cast<TerminalEmulator*>(user)->replies.append(bytes, count);
}

int OnProperty(VTermProp property, VTermValue* value, void* user)
{
    TerminalEmulator* terminal = static_cast<TerminalEmulator*>(user);
    switch (property) {
    case VTERM_PROP_TITLE:
    case VTERM_PROP_ICONNAME: terminal->titleSet = true; break;
    case VTERM_PROP_CURSORVISIBLE: terminal->cursorVisible = value->boolean != 0; break;
    case VTERM_PROP_ALTSCREEN: terminal->alternateScreen = value->boolean != 0; break;
    default: break;
    }
    return 1;
}

int OnBell(void* user)
{
    ++static_cast<TerminalEmulator*>(user)->bells;
    return 1;
}

int OnPushLine(int, const VTermScreenCell*, void* user)
{
    ++static_cast<TerminalEmulator*>(user)->scrolledLines;
    return 1;
}

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, OnProperty, OnBell, nullptr, OnPushLine, nullptr,
};

// A terminal colour as a PC colour number, or -1 when it has none.
int PcColour(const VTermColor& colour, bool foreground)
{
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
    uint8_t index = colour.indexed.idx;
    if (index >= (foreground ? 16 : 8)) return -1;
    return kPcOfAnsi[index & 7] | (index & 8);
}

// A cell of the screen; outside the window, a blank in the default colours.
VTermScreenCell CellAt(VTermScreen* screen, int row, int column)
{
    VTermScreenCell cell;
    if (vterm_screen_get_cell(screen, VTermPos{row, column}, &cell)) return cell;
    cell = VTermScreenCell();
    cell.width = 1;
    vterm_color_indexed(&cell.fg, 7);
    cell.fg.type = (uint8_t)(cell.fg.type | VTERM_COLOR_DEFAULT_FG);
    vterm_color_indexed(&cell.bg, 0);
    cell.bg.type = (uint8_t)(cell.bg.type | VTERM_COLOR_DEFAULT_BG);
    return cell;
}

}  // namespace

void TerminalEmulator::Resize(int rows, int columns)
{
    vterm_set_size(vterm_, rows, columns);
}

TerminalEmulator::TerminalEmulator()
{
    vterm_ = vterm_new(kScreenRows, kScreenColumns);
    vterm_set_utf8(vterm_, 1);
    // The screen layer must exist before any keyboard or output use.
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_output_set_callback(vterm_, OnOutput, this);
    vterm_screen_reset(screen_, 1);
}

TerminalEmulator::~TerminalEmulator()
{
    vterm_free(vterm_);
}

void TerminalEmulator::Feed(const char* bytes, size_t count)
{
    vterm_input_write(vterm_, bytes, count);
    vterm_screen_flush_damage(screen_);
}

Snapshot TerminalEmulator::TakeSnapshot() const
{
    Snapshot snapshot;
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            VTermScreenCell cell = CellAt(screen_, row, column);
            int code = Cp437OfUnicode(cell.chars[0]);
            int foreground = PcColour(cell.fg, true);
            int background = PcColour(cell.bg, false);
            uint8_t* out = &snapshot.cells[(row * kScreenColumns + column) * 2];
            out[0] = code < 0 ? '?' : (uint8_t)code;
            out[1] = (uint8_t)((foreground < 0 ? 7 : foreground) | (background < 0 ? 0 : background) << 4 |
                               (cell.attrs.blink ? 0x80 : 0));
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
    snapshot.cursorColumn = (uint8_t)cursor.col;
    snapshot.cursorRow = (uint8_t)cursor.row;
    return snapshot;
}

std::vector<std::string> TerminalEmulator::ForeignCells() const
{
    std::vector<std::string> faults;
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            VTermScreenCell cell = CellAt(screen_, row, column);
            std::string what;
            if (Cp437OfUnicode(cell.chars[0]) < 0) {
                char glyph[24];
                snprintf(glyph, sizeof glyph, " glyph U+%04X", cell.chars[0]);
                what += glyph;
            }
            if (cell.chars[0] != 0 && cell.chars[1] != 0) what += " combining";
            if (cell.width != 1) what += " width " + std::to_string((int)cell.width);
            if (PcColour(cell.fg, true) < 0) what += " foreground";
            if (PcColour(cell.bg, false) < 0) what += " background";
            if (cell.attrs.bold) what += " bold";
            if (cell.attrs.underline) what += " underline";
            if (cell.attrs.italic) what += " italic";
            if (cell.attrs.reverse) what += " reverse";
            if (cell.attrs.strike) what += " strike";
            if (!what.empty()) faults.push_back("column " + std::to_string(column) + " row " + std::to_string(row) + ":" + what);
        }
    }
    return faults;
}
