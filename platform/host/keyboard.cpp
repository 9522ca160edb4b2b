// The BIOS keyboard on the terminal's keys, decoded to scan and character.
// A check only looks; a read takes the bytes of one key.
#include "platform/keyboard.h"
#include "platform/host/terminal.h"

// A check that finds nothing after one that found nothing waits this long
// for a key in poll(), so that a program polling in a loop does not spin.
static const int kRepeatedCheckWaitMs = 20;
static int emptyChecks = 0;

// A key is there for the program when one waits and the screen it answers
// is on the terminal; keys typed at the size notice are dropped, except
// that Ctrl-C ends the program there.
static bool KeyAvailable()
{
    if (ShowingSizeNotice()) {
        DropKeysAtSizeNotice();
        return false;
    }
    return KeyWaiting();
}

bool KeyboardCheck()
{
    if (!KeyAvailable()) {
        FlushScreen();  // the program may now wait: the user must see the screen
        if (emptyChecks++ > 0) WaitForTerminalInput(kRepeatedCheckWaitMs);
        if (!KeyAvailable()) return false;
    }
    emptyChecks = 0;
    return true;
}

uint16_t KeyboardRead()
{
    FlushScreen();
    for (;;) {
        if (ShowingSizeNotice()) {
            DropKeysAtSizeNotice();
        } else if (!KeyQueueEmpty() || ReadTerminalKey()) {
            break;
        }
        WaitForTerminalInput(-1);
        FlushScreen();
    }
    emptyChecks = 0;
    return TakeKey();
}
