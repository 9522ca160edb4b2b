#include "platform/common/line_input.h"
#include "platform/keyboard.h"
#include "platform/process.h"

int ReadConsoleLine(uint8_t* line)
{
    int length = 0;
    for (;;) {
        uint8_t character = (uint8_t)KeyboardRead();
        if (character == 0) continue;  // cursor and function keys
        if (character == 3) {
            ConsoleEcho('^');
            ConsoleEcho('C');
            ConsoleEcho(13);
            ConsoleEcho(10);
            ExitProcess(255);
        }
        if (character == 13) {
            ConsoleEcho(13);
            ConsoleEcho(10);
            return length;
        }
        if (character == 8) {
            if (length > 0) {
                --length;
                ConsoleEcho(8);
                ConsoleEcho(' ');
                ConsoleEcho(8);
            }
            continue;
        }
        if (length >= kLineInputMax) {
            ConsoleEcho(7);
            continue;
        }
        line[length++] = character;
        ConsoleEcho(character);
    }
}
