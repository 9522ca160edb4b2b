#include "platform/common/text_screen.h"

TextScreen textScreen;

void ScreenSetMode3(TextScreen* screen)
{
    for (int i = 0; i < kScreenBytes; i += 2) {
        screen->cells[i] = ' ';
        screen->cells[i + 1] = 7;
    }
    screen->cursorColumn = 0;
    screen->cursorRow = 0;
}

void ScreenPutCell(TextScreen* screen, uint8_t character, uint8_t attribute)
{
    if (screen->cursorColumn >= kScreenColumns || screen->cursorRow >= kScreenRows) return;
    int offset = (screen->cursorRow * kScreenColumns + screen->cursorColumn) * 2;
    screen->cells[offset] = character;
    screen->cells[offset + 1] = attribute;
}

// The BIOS scroll blanks the new bottom row in light grey on black.
static void ScrollUp(TextScreen* screen)
{
    const int rowBytes = kScreenColumns * 2;
    for (int i = 0; i < kScreenBytes - rowBytes; ++i) screen->cells[i] = screen->cells[i + rowBytes];
    for (int i = kScreenBytes - rowBytes; i < kScreenBytes; i += 2) {
        screen->cells[i] = ' ';
        screen->cells[i + 1] = 7;
    }
}

static void LineFeed(TextScreen* screen)
{
    if (screen->cursorRow >= kScreenRows - 1) {
        screen->cursorRow = kScreenRows - 1;
        ScrollUp(screen);
    } else {
        ++screen->cursorRow;
    }
}

void ScreenTeletype(TextScreen* screen, uint8_t byte)
{
    switch (byte) {
    case 13:
        screen->cursorColumn = 0;
        return;
    case 10:
        LineFeed(screen);
        return;
    case 8:
        if (screen->cursorColumn > 0) --screen->cursorColumn;
        return;
    case 7:
        ++screen->bellsRung;  // the beep; nothing moves
        return;
    default:
        break;
    }
    if (screen->cursorColumn >= kScreenColumns) screen->cursorColumn = kScreenColumns - 1;
    if (screen->cursorRow >= kScreenRows) screen->cursorRow = kScreenRows - 1;
    int offset = (screen->cursorRow * kScreenColumns + screen->cursorColumn) * 2;
    screen->cells[offset] = byte;
    if (++screen->cursorColumn == kScreenColumns) {
        screen->cursorColumn = 0;
        LineFeed(screen);
    }
}
