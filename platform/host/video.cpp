// The PC text screen is the shared cell buffer; the terminal mirrors it.
#include "platform/video.h"
#include <string.h>
#include "platform/common/text_screen.h"
#include "platform/host/terminal.h"

void VideoSetCursor(uint8_t column, uint8_t row)
{
    textScreen.cursorColumn = column;
    textScreen.cursorRow = row;
    MarkScreenChanged();
}

void VideoWriteCharAttr(uint8_t character, uint8_t attribute)
{
    ScreenPutCell(&textScreen, character, attribute);
    MarkScreenChanged();
}

void VideoSetMode3()
{
    ScreenSetMode3(&textScreen);
    MarkScreenChanged();
}

void VideoClearMemory()
{
    memset(textScreen.cells, 0, sizeof textScreen.cells);
    MarkScreenChanged();
}
