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

// Decimal digits of a small non-negative number.
static void PutNumber(OutputBuffer* out, int value)
{
    char digits[12];
    int count = 0;
    do {
        digits[sizeof digits - 1 - count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    PutBytes(out, digits + sizeof digits - count, (size_t)count);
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

void PutAttribute(OutputBuffer* out, uint8_t attribute)
{
    uint8_t foreground = attribute & 15;
    uint8_t background = (attribute >> 4) & 7;
    // SGR 0 first, so that blink goes off when the new attribute has none.
    PutText(out, "\x1b[0;");
    PutNumber(out, (foreground >= 8 ? 90 : 30) + kAnsiColour[foreground & 7]);
    PutText(out, ";");
    PutNumber(out, 40 + kAnsiColour[background]);
    if (attribute & 0x80) PutText(out, ";5");
    PutText(out, "m");
}

static void PutGlyph(OutputBuffer* out, uint8_t character)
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
    PutBytes(out, utf8, size);
}

void ForgetTerminal(TerminalShadow* shadow)
{
    shadow->cellsKnown = false;
    shadow->attribute = -1;
    shadow->cursorColumn = -1;
    shadow->cursorRow = -1;
    shadow->cursorShown = -1;
}

void ComposeScreenUpdate(const TextScreen* screen, TerminalShadow* shadow, OutputBuffer* out)
{
    int columns = shadow->visibleColumns < kScreenColumns ? shadow->visibleColumns : kScreenColumns;
    int rows = shadow->visibleRows < kScreenRows ? shadow->visibleRows : kScreenRows;
    bool drew = false;
    for (int row = 0; row < rows; ++row) {
        bool inRun = false;
        for (int column = 0; column < columns; ++column) {
            int offset = (row * kScreenColumns + column) * 2;
            uint8_t character = screen->cells[offset];
            uint8_t attribute = screen->cells[offset + 1];
            bool changed = !shadow->cellsKnown || shadow->cells[offset] != character ||
                           shadow->cells[offset + 1] != attribute;
            if (!changed) {
                inRun = false;
                continue;
            }
            // Each run starts with its own CUP: some glyphs are of ambiguous
            // width, so the terminal's idea of the column is not trusted.
            if (!inRun) PutCursorPosition(out, column, row);
            inRun = true;
            drew = true;
            if (shadow->attribute != attribute) {
                PutAttribute(out, attribute);
                shadow->attribute = attribute;
            }
            PutGlyph(out, character);
            shadow->cells[offset] = character;
            shadow->cells[offset + 1] = attribute;
        }
    }
    if (!shadow->cellsKnown) {
        // Cells outside the visible part were not drawn; leave them unknown
        // so that a larger terminal gets them later.
        shadow->cellsKnown = columns == kScreenColumns && rows == kScreenRows;
    }

    int cursorColumn = screen->cursorColumn;
    int cursorRow = screen->cursorRow;
    bool cursorOnScreen = cursorColumn < columns && cursorRow < rows;
    if (cursorOnScreen) {
        if (drew || shadow->cursorColumn != cursorColumn || shadow->cursorRow != cursorRow)
            PutCursorPosition(out, cursorColumn, cursorRow);
        shadow->cursorColumn = cursorColumn;
        shadow->cursorRow = cursorRow;
        if (shadow->cursorShown != 1) PutText(out, "\x1b[?25h");
        shadow->cursorShown = 1;
    } else {
        // A cursor off the 80x25 screen is invisible on a PC.
        if (drew) shadow->cursorColumn = shadow->cursorRow = -1;
        if (shadow->cursorShown != 0) PutText(out, "\x1b[?25l");
        shadow->cursorShown = 0;
    }
}
