#include "console/console.h"
#include "platform/keyboard.h"
#include "platform/video.h"

bool KeyPressed()
{
    return KeyboardCheck();  // INT 16h AH=01h
}

uint16_t ReadKey()
{
    uint16_t key = KeyboardRead();  // INT 16h AH=00h: AH scan code, AL character
    uint8_t character = (uint8_t)key;
    if (character != 0) return character;
    return (uint16_t)(256 + (key >> 8));
}

void DiscardPendingKey()
{
    if (KeyPressed()) ReadKey();
}

void WaitUntilKeyPressed()
{
    while (!KeyPressed()) {
    }
}

void SetCursor(uint8_t column, uint8_t row)
{
    runState.cursorColumn = column;
    runState.cursorRow = row;
    VideoSetCursor(column, row);  // INT 10h AH=02h
}

void SetTextColor(uint8_t foreground, uint8_t background, uint8_t blink)
{
    runState.textAttribute = (uint8_t)(foreground | background * 16 | (blink & 1) * 128);
}

void WriteText(TextRef text)
{
    for (uint8_t i = 1; i <= text[0] && i != 0; ++i) {
        VideoWriteCharAttr(text[i], runState.textAttribute);  // INT 10h AH=09h
        uint8_t column = (uint8_t)(runState.cursorColumn + 1);
        uint8_t row = runState.cursorRow;
        if (column == 80) {
            column = 0;
            ++row;
        }
        SetCursor(column, row);
    }
}

void ClearScreen()
{
    VideoClearMemory();  // B800:0000, 4000 bytes
}

void ResetTextMode()
{
    VideoSetMode3();  // INT 10h AX=0003h
}
