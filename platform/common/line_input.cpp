#include "platform/common/line_input.h"
#include "platform/keyboard.h"
#include "platform/process.h"

int ReadConsoleLine(uint8_t* line)
{
    int length = 0;
    for (;;) {
        uint16_t key = KeyboardRead();  // INT 16h AH=00h
        uint8_t character = (uint8_t)key;
        // The BIOS stores Ctrl-Break as 0000h; other keys without a
        // character (cursor and function keys) are ignored.
        if (character == 0 && key != 0) continue;
        if (character == 3 || key == 0) {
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
