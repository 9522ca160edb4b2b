// The BIOS keyboard on the terminal's keys, decoded to scan and character.
#include "platform/keyboard.h"
#include "platform/host/terminal.h"

// A check that finds nothing after one that found nothing waits this long
// for a key in poll(), so that a program polling in a loop does not spin.
static const int kRepeatedCheckWaitMs = 20;
static int emptyChecks = 0;

bool KeyboardCheck()
{
    if (KeyQueueEmpty()) PumpTerminalKeys(0);
    if (KeyQueueEmpty()) {
        FlushScreen();  // the program may now wait: the user must see the screen
        if (emptyChecks++ > 0) PumpTerminalKeys(kRepeatedCheckWaitMs);
        if (KeyQueueEmpty()) return false;
    }
    emptyChecks = 0;
    return true;
}

uint16_t KeyboardRead()
{
    while (KeyQueueEmpty()) {
        FlushScreen();
        PumpTerminalKeys(-1);
    }
    emptyChecks = 0;
    return TakeKey();
}
