// The BIOS keyboard on the terminal's keys, decoded to scan and character.
#include "platform/keyboard.h"
#include "platform/host/terminal.h"

// A check that finds nothing after one that found nothing waits this long
// for a key in poll(), so that a program polling in a loop does not spin.
static const int kRepeatedCheckWaitMs = 20;
static int emptyChecks = 0;

// A key is there for the program when one is queued and the screen it
// answers is on the terminal; keys typed at the size notice are dropped.
static bool KeyAvailable()
{
    if (ShowingSizeNotice()) DropQueuedKeys();
    return !KeyQueueEmpty();
}

bool KeyboardCheck()
{
    if (KeyQueueEmpty()) PumpTerminalKeys(0);
    if (!KeyAvailable()) {
        FlushScreen();  // the program may now wait: the user must see the screen
        if (emptyChecks++ > 0) PumpTerminalKeys(kRepeatedCheckWaitMs);
        if (!KeyAvailable()) return false;
    }
    emptyChecks = 0;
    return true;
}

uint16_t KeyboardRead()
{
    FlushScreen();
    while (!KeyAvailable()) {
        PumpTerminalKeys(-1);
        FlushScreen();
    }
    emptyChecks = 0;
    return TakeKey();
}
