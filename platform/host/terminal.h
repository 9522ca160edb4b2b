// The controlling terminal (/dev/tty) as the PC's screen and keyboard: raw
// mode, the mirror of the cell buffer, the key queue, the break check and
// the restore on every way out.
#pragma once
#include <stdint.h>

// Exit code when the platform fails: no terminal, a terminal or stream error.
const int kPlatformFaultExitCode = 3;

// Opens /dev/tty, sets raw mode once (TCSANOW, so typed-ahead keys stay),
// installs the restore handlers and clears the terminal. False, with a
// message on stderr, when there is no terminal.
bool StartTerminal();

// Redraws, resets colours, puts the cursor at the PC cursor, shows it and
// gives back the saved modes. Safe to call more than once.
void RestoreTerminal();

// Restores the terminal, reports the fault on stderr and exits with
// kPlatformFaultExitCode.
[[noreturn]] void FailPlatform(const char* what, int error);

// The cell buffer or the hardware cursor changed.
void MarkScreenChanged();
// Sends the changes to the terminal now (or the size notice when the
// terminal is smaller than 80x25).
void FlushScreen();
// The same, but only when something changed or the terminal was resized.
void FlushScreenIfChanged();

// True while the terminal is too small and shows the notice instead of the
// screen: keys typed then answer nothing the user could see, and are dropped.
bool ShowingSizeNotice();

// The BIOS keyboard buffer: keys in the order typed.
bool KeyQueueEmpty();
uint16_t TakeKey();
void DropQueuedKeys();

// Reads what the terminal has into the key queue, waiting up to timeoutMs
// for the first byte (-1: until one comes or a signal arrives).
void PumpTerminalKeys(int timeoutMs);

// Ctrl-C typed since the last look ends the program with exit code 255;
// other keys typed meanwhile join the key queue. Cheap when nothing came.
void CheckForBreak();
// The same when the terminal is known to have input.
void CheckForBreakNow();

// The file descriptor of the terminal, and whether fd is that terminal.
int TerminalFd();
bool IsTerminal(int fd);
