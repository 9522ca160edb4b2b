#include "platform/host/screen_writer.h"
#include <errno.h>
#include <string.h>
#include <unistd.h>
#include "platform/common/cp437.h"

bool FlushOutput(OutputBuffer* out)
{
    size_t sent = 0;
    while (sent < out->length && out->fd >= 0) {
        ssize_t n = write(out->fd, out->bytes + sent, out->length - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out->failed = true;
            out->error = n < 0 ? errno : EIO;
            break;
        }
        sent += (size_t)n;
    }
    if (out->fd >= 0) out->length = 0;
    return !out->failed;
}

void PutBytes(OutputBuffer* out, const void* bytes, size_t count)
{
    const uint8_t* source = (const uint8_t*)bytes;
    while (count > 0) {
        if (out->length == out->capacity) {
            if (out->fd < 0) {
                out->failed = true;
                return;
            }
            FlushOutput(out);
        }
        size_t room = out->capacity - out->length;
        size_t part = count < room ? count : room;
        memcpy(out->bytes + out->length, source, part);
        out->length += part;
        source += part;
        count -= part;
    }
}

void PutText(OutputBuffer* out, const char* text)
{
    PutBytes(out, text, strlen(text));
}

// The decimal digits of a small non-negative number, at the end of digits[12];
// returns their count.
static int FormatDecimal(int value, char* digits)
{
    int count = 0;
    do {
        digits[11 - count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    return count;
}

static void PutNumber(OutputBuffer* out, int value)
{
    char digits[12];
    int count = FormatDecimal(value, digits);
    PutBytes(out, digits + 12 - count, (size_t)count);
}

void PutCursorPosition(OutputBuffer* out, int column, int row)
{
    PutText(out, "\x1b[");
    PutNumber(out, row + 1);
    PutText(out, ";");
    PutNumber(out, column + 1);
    PutText(out, "H");
}

static const uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static int ForegroundCode(uint8_t attribute)
{
    uint8_t foreground = attribute & 15;
    return (foreground >= 8 ? 90 : 30) + kAnsiColour[foreground & 7];
}

static int BackgroundCode(uint8_t attribute)
{
    return 40 + kAnsiColour[(attribute >> 4) & 7];
}

void ForgetTerminal(TerminalShadow* shadow)
{
    shadow->cellsKnown = false;
    shadow->attribute = -1;
    shadow->cursorColumn = -1;
    shadow->cursorRow = -1;
    shadow->cursorShown = -1;
}

namespace {

// Where the bytes of an update go: counted always, and also put into out
// unless out is null (a trial that only prices an update).
struct Sink {
    OutputBuffer* out;
    size_t count;
};

void Emit(Sink* sink, const void* bytes, size_t count)
{
    sink->count += count;
    if (sink->out) PutBytes(sink->out, bytes, count);
}

void EmitText(Sink* sink, const char* text)
{
    Emit(sink, text, strlen(text));
}

void EmitNumber(Sink* sink, int value)
{
    char digits[12];
    int count = FormatDecimal(value, digits);
    Emit(sink, digits + 12 - count, (size_t)count);
}

// A CSI sequence with one optional number (omitted when it is the default 1).
void EmitCsi(Sink* sink, int value, char final)
{
    EmitText(sink, "\x1b[");
    if (value != 1) EmitNumber(sink, value);
    Emit(sink, &final, 1);
}

int DigitCount(int value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Bytes of EmitCsi(value).
int CsiBytes(int value)
{
    return 3 + (value != 1 ? DigitCount(value) : 0);
}

bool IsBlankGlyph(uint8_t character)
{
    return kCp437Unicode[character] == 0x20;
}

// A cell that an erase can give: a blank that does not blink (an erase
// clears blink, and only the colours of the pen reach the erased cells).
bool IsErasable(uint8_t character, uint8_t attribute)
{
    return IsBlankGlyph(character) && (attribute & 0x80) == 0;
}

void EmitGlyph(Sink* sink, uint8_t character)
{
    uint32_t codePoint = kCp437Unicode[character];
    uint8_t utf8[3];
    size_t size;
    if (codePoint < 0x80) {
        utf8[0] = (uint8_t)codePoint;
        size = 1;
    } else if (codePoint < 0x800) {
        utf8[0] = (uint8_t)(0xC0 | codePoint >> 6);
        utf8[1] = (uint8_t)(0x80 | (codePoint & 0x3F));
        size = 2;
    } else {
        utf8[0] = (uint8_t)(0xE0 | codePoint >> 12);
        utf8[1] = (uint8_t)(0x80 | ((codePoint >> 6) & 0x3F));
        utf8[2] = (uint8_t)(0x80 | (codePoint & 0x3F));
        size = 3;
    }
    Emit(sink, utf8, size);
}

// The terminal as the update goes along.
struct Pen {
    TerminalShadow* shadow;
    int columns;  // the visible part of the screen
    int rows;
    // The cursor column is trusted: no glyph of doubtful width (anything
    // beyond ASCII: box drawing, blocks and accented letters are of
    // ambiguous East Asian width, two columns on some terminals) has been
    // written since the last CUP, so relative moves and erases are safe.
    bool columnTrusted;
};

// One SGR with only what differs from the pen's attribute; all of it, after
// SGR 0, when that is unknown (the shell may have left bold or underline).
void EmitAttribute(Sink* sink, Pen* pen, uint8_t attribute)
{
    int known = pen->shadow->attribute;
    if (known == attribute) return;
    if (known < 0) {
        EmitText(sink, "\x1b[0;");
        EmitNumber(sink, ForegroundCode(attribute));
        EmitText(sink, ";");
        EmitNumber(sink, BackgroundCode(attribute));
        if (attribute & 0x80) EmitText(sink, ";5");
    } else {
        EmitText(sink, "\x1b[");
        bool first = true;
        auto parameter = [&](int value) {
            if (!first) EmitText(sink, ";");
            EmitNumber(sink, value);
            first = false;
        };
        if ((known & 15) != (attribute & 15)) parameter(ForegroundCode(attribute));
        if ((known & 0x70) != (attribute & 0x70)) parameter(BackgroundCode(attribute));
        if ((known & 0x80) != (attribute & 0x80)) parameter(attribute & 0x80 ? 5 : 25);
    }
    EmitText(sink, "m");
    pen->shadow->attribute = attribute;
}

// Bytes of the CUP to a cell, in its short forms.
int CupBytes(int column, int row)
{
    if (column == 0) return CsiBytes(row + 1);
    return 4 + (row > 0 ? DigitCount(row + 1) : 0) + DigitCount(column + 1);
}

void EmitCup(Sink* sink, Pen* pen, int column, int row)
{
    EmitText(sink, "\x1b[");
    if (row > 0 || column > 0) EmitNumber(sink, row + 1);
    if (column > 0) {
        EmitText(sink, ";");
        EmitNumber(sink, column + 1);
    }
    EmitText(sink, "H");
    pen->shadow->cursorColumn = column;
    pen->shadow->cursorRow = row;
    pen->columnTrusted = true;
}

const uint8_t* CellAt(const uint8_t* cells, int column, int row)
{
    return cells + (row * kScreenColumns + column) * 2;
}

bool CellShown(const TerminalShadow* shadow, const TextScreen* screen, int column, int row)
{
    const uint8_t* want = CellAt(screen->cells, column, row);
    const uint8_t* have = CellAt(shadow->cells, column, row);
    return have[1] == want[1] && kCp437Unicode[have[0]] == kCp437Unicode[want[0]];
}

void NoteCell(TerminalShadow* shadow, int column, int row, uint8_t character, uint8_t attribute)
{
    uint8_t* cell = shadow->cells + (row * kScreenColumns + column) * 2;
    cell[0] = character;
    cell[1] = attribute;
}

// The cursor to a cell of the row: CUP on a new row or where the column is
// not trusted; on the same row the cheaper of CUF and writing again the
// cells in between when they are plain ASCII in the pen's attribute.
void MoveTo(Sink* sink, Pen* pen, int column, int row)
{
    TerminalShadow* shadow = pen->shadow;
    // Already there, e.g. the next cell of a run: written on at the
    // terminal's own column, as a run is from its CUP on.
    if (shadow->cursorRow == row && shadow->cursorColumn == column) return;
    if (shadow->cursorRow == row && pen->columnTrusted && shadow->cursorColumn >= 0 &&
        shadow->cursorColumn < column) {
        int from = shadow->cursorColumn;
        int gap = column - from;
        int cufBytes = CsiBytes(gap);
        bool rewritable = gap < cufBytes;
        for (int c = from; rewritable && c < column; ++c) {
            const uint8_t* cell = CellAt(shadow->cells, c, row);
            rewritable = cell[1] == shadow->attribute && kCp437Unicode[cell[0]] < 0x80;
        }
        if (rewritable) {
            for (int c = from; c < column; ++c) EmitGlyph(sink, CellAt(shadow->cells, c, row)[0]);
        } else if (cufBytes <= CupBytes(column, row)) {
            EmitCsi(sink, gap, 'C');
        } else {
            EmitCup(sink, pen, column, row);
            return;
        }
        shadow->cursorColumn = column;
        return;
    }
    EmitCup(sink, pen, column, row);
}

// Brings one row of the terminal to the screen.
void UpdateRow(Sink* sink, Pen* pen, const TextScreen* screen, int row)
{
    TerminalShadow* shadow = pen->shadow;
    int columns = pen->columns;
    int column = 0;
    for (;;) {
        while (column < columns && CellShown(shadow, screen, column, row)) ++column;
        if (column == columns) return;
        const uint8_t* cell = CellAt(screen->cells, column, row);
        uint8_t character = cell[0], attribute = cell[1];
        if (!IsErasable(character, attribute)) {
            MoveTo(sink, pen, column, row);
            EmitAttribute(sink, pen, attribute);
            EmitGlyph(sink, character);
            if (kCp437Unicode[character] >= 0x80) pen->columnTrusted = false;
            NoteCell(shadow, column, row, character, attribute);
            ++column;
            shadow->cursorColumn = column;  // past the last column: a wrap may be pending
            continue;
        }
        // A run of blanks in one attribute: [column, end), of which the
        // cells up to lastChanged need drawing.
        int end = column, lastChanged = column;
        while (end < columns) {
            const uint8_t* next = CellAt(screen->cells, end, row);
            if (!IsErasable(next[0], next[1]) || next[1] != attribute) break;
            if (!CellShown(shadow, screen, end, row)) lastChanged = end;
            ++end;
        }
        int count = lastChanged + 1 - column;
        // Spaces cost a byte each and leave the cursor after them; ECH and
        // EL leave it where it is, and need a trusted column.
        // After an ECH, a later change on the row costs a move past it.
        bool laterChange = false;
        for (int c = end; c < columns && !laterChange; ++c) laterChange = !CellShown(shadow, screen, c, row);
        int spacesBytes = count;
        int eraseBytes = end == columns ? 3 : CsiBytes(count) * (laterChange ? 2 : 1);
        bool erase = eraseBytes < spacesBytes;
        MoveTo(sink, pen, column, row);
        if (erase && !pen->columnTrusted) EmitCup(sink, pen, column, row);
        EmitAttribute(sink, pen, attribute);
        if (!erase) {
            for (int c = column; c <= lastChanged; ++c) EmitGlyph(sink, ' ');
            shadow->cursorColumn = lastChanged + 1;
        } else if (end == columns) {
            EmitText(sink, "\x1b[K");  // EL: to the end of the line
        } else {
            EmitCsi(sink, count, 'X');  // ECH: count cells from the cursor
        }
        for (int c = column; c <= lastChanged; ++c) NoteCell(shadow, c, row, ' ', attribute);
        if (erase && end == columns) {
            for (int c = lastChanged + 1; c < columns; ++c) NoteCell(shadow, c, row, ' ', attribute);
            return;
        }
        column = lastChanged + 1;
    }
}

// The attribute most blank cells of the visible screen have: the colour to
// clear the terminal with before a full draw.
uint8_t FillAttribute(const TextScreen* screen, int columns, int rows)
{
    uint16_t counts[256] = {};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const uint8_t* cell = CellAt(screen->cells, column, row);
            if (IsErasable(cell[0], cell[1])) ++counts[cell[1]];
        }
    uint8_t best = 7;
    for (int attribute = 0; attribute < 128; ++attribute)
        if (counts[attribute] > counts[best]) best = (uint8_t)attribute;
    return best;
}

// The whole terminal blank in the fill colour, every visible cell known:
// ED from the home position (ED 2 would push the screen into the scrollback
// on some terminals, a screenful for each new screen).
void ClearTerminal(Sink* sink, Pen* pen, const TextScreen* screen)
{
    uint8_t fill = FillAttribute(screen, pen->columns, pen->rows);
    EmitAttribute(sink, pen, fill);
    MoveTo(sink, pen, 0, 0);
    if (!pen->columnTrusted) EmitCup(sink, pen, 0, 0);
    EmitText(sink, "\x1b[J");
    for (int row = 0; row < kScreenRows; ++row)
        for (int column = 0; column < kScreenColumns; ++column) NoteCell(pen->shadow, column, row, ' ', fill);
}

void UpdateCells(Sink* sink, Pen* pen, const TextScreen* screen, bool clearFirst)
{
    if (clearFirst) ClearTerminal(sink, pen, screen);
    for (int row = 0; row < pen->rows; ++row) UpdateRow(sink, pen, screen, row);
}

void UpdateCursor(Sink* sink, Pen* pen, const TextScreen* screen)
{
    TerminalShadow* shadow = pen->shadow;
    int cursorColumn = screen->cursorColumn;
    int cursorRow = screen->cursorRow;
    if (cursorColumn < pen->columns && cursorRow < pen->rows) {
        // The cursor shows where the user types next: placed exactly.
        if (pen->columnTrusted) {
            MoveTo(sink, pen, cursorColumn, cursorRow);
        } else {
            EmitCup(sink, pen, cursorColumn, cursorRow);
        }
        if (shadow->cursorShown != 1) EmitText(sink, "\x1b[?25h");
        shadow->cursorShown = 1;
    } else {
        // A cursor off the 80x25 screen is invisible on a PC.
        if (shadow->cursorShown != 0) EmitText(sink, "\x1b[?25l");
        shadow->cursorShown = 0;
    }
}

}  // namespace

void ComposeScreenUpdate(const TextScreen* screen, TerminalShadow* shadow, OutputBuffer* out)
{
    int columns = shadow->visibleColumns < kScreenColumns ? shadow->visibleColumns : kScreenColumns;
    int rows = shadow->visibleRows < kScreenRows ? shadow->visibleRows : kScreenRows;
    // The previous update left the cursor where the shadow says, or noted
    // that it does not know.
    bool cursorKnown = shadow->cursorColumn >= 0 && shadow->cursorRow >= 0;
    bool clearFirst = !shadow->cellsKnown;
    if (!clearFirst) {
        // Many changes (a new screen) may cost less as a clear and a full
        // draw: price both on copies of the shadow and take the cheaper.
        TerminalShadow trial = *shadow;
        Pen trialPen = {&trial, columns, rows, cursorKnown};
        Sink changes = {nullptr, 0};
        UpdateCells(&changes, &trialPen, screen, false);
        trial = *shadow;
        trialPen.columnTrusted = cursorKnown;
        Sink redraw = {nullptr, 0};
        UpdateCells(&redraw, &trialPen, screen, true);
        clearFirst = redraw.count < changes.count;
    }
    Sink sink = {out, 0};
    Pen pen = {shadow, columns, rows, cursorKnown};
    UpdateCells(&sink, &pen, screen, clearFirst);
    if (clearFirst) {
        // Cells outside the visible part were not drawn; leave them unknown
        // so that a larger terminal gets them later.
        shadow->cellsKnown = columns == kScreenColumns && rows == kScreenRows;
    }
    UpdateCursor(&sink, &pen, screen);
    if (!pen.columnTrusted) shadow->cursorColumn = shadow->cursorRow = -1;
}
