// The BIOS keyboard on the terminal's keys, decoded to scan and character.
// A check only looks; a read takes the bytes of one key.
#include "platform/keyboard.h"
#include "platform/host/terminal.h"

// A check that finds nothing after one that found nothing waits this long
// for a key in poll(), so that a program polling in a loop does not spin.
static const int kRepeatedCheckWaitMs = 20;
static int emptyChecks = 0;
// The last check said a key waits. A check sees only that bytes wait (to
// look at them is to read them, and a key only looked at must stay for the
// shell); the read that follows finds out whether they make a key.
static bool checkSawKey = false;
// What the read gives when the bytes the check saw made no key: scan code
// FFh, which no key has, and no character, a key every reader passes over
// (not AX 0: that is Ctrl-Break, which the line input ends on).
static const uint16_t kNoKeystroke = 0xFF00;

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
    checkSawKey = false;
    if (!KeyAvailable()) {
        FlushScreen();  // the program may now wait: the user must see the screen
        if (emptyChecks++ > 0) WaitForTerminalInput(kRepeatedCheckWaitMs);
        if (!KeyAvailable()) return false;
    }
    emptyChecks = 0;
    checkSawKey = true;
    return true;
}

// Bytes that make no key are no keystroke, as a key without a BIOS code is
// none on DOS: the read skips them. After a check that saw them, it takes
// the key already typed behind them, if any, and else returns kNoKeystroke
// at once instead of waiting for a key typed later (the drop of a waiting
// key must not take one that came after it).
uint16_t KeyboardRead()
{
    FlushScreen();
    bool afterCheck = checkSawKey;
    checkSawKey = false;
    emptyChecks = 0;
    for (;;) {
        if (ShowingSizeNotice()) {
            DropKeysAtSizeNotice();
        } else if (!KeyQueueEmpty() || ReadTerminalKey()) {
            break;
        }
        if (afterCheck) return kNoKeystroke;
        WaitForTerminalInput(-1);
        FlushScreen();
    }
    return TakeKey();
}
