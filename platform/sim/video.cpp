#include "platform/video.h"
#include <string.h>
#include "platform/common/text_screen.h"

void VideoSetCursor(uint8_t column, uint8_t row)
{
    textScreen.cursorColumn = column;
    textScreen.cursorRow = row;
}

void VideoWriteCharAttr(uint8_t character, uint8_t attribute)
{
    ScreenPutCell(&textScreen, character, attribute);
}

void VideoSetMode3()
{
    ScreenSetMode3(&textScreen);
}

void VideoClearMemory()
{
    memset(textScreen.cells, 0, sizeof textScreen.cells);
}
