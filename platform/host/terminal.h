// The controlling terminal (/dev/tty) as the PC's screen and keyboard: raw
// mode, the mirror of the cell buffer, the key queue, the break check and
// the restore on every way out.
#pragma once
#include <poll.h>
#include <stdint.h>

// Exit code when the platform fails: no terminal, a terminal or stream error.
const int kPlatformFaultExitCode = 3;

// Opens /dev/tty, sets raw mode once (TCSANOW, so typed-ahead keys stay),
// installs the restore handlers and clears the terminal. False, with a
// message on stderr, when there is no terminal. SIGINT, SIGTERM and SIGHUP
// then end the program with exit code 255 after a redraw that never blocks;
// SIGTSTP gives the saved modes back until SIGCONT, which takes raw mode and
// redraws the whole screen (at once where the kernel passes the stop over).
// A job in the background (started with &, or after bg) leaves the terminal
// to the shell: it draws nothing, sets no modes and reads nothing (what is
// typed there is the shell's, and does not stop the job), and stops or ends
// there with nothing sent; fg takes the terminal.
bool StartTerminal();

// Redraws, resets colours, puts the cursor at the PC cursor, shows it and
// gives back the saved modes; a window too small for the screen is left
// blank instead, the cursor at the start of its last row. Safe to call more
// than once.
void RestoreTerminal();

// Restores the terminal, reports the fault on stderr and exits with
// kPlatformFaultExitCode.
[[noreturn]] void FailPlatform(const char* what, int error);

// The cell buffer or the hardware cursor changed.
void MarkScreenChanged();
// Sends the changes to the terminal now (or the size notice when the
// terminal is smaller than 80x25), and a BEL for each beep rung meanwhile.
void FlushScreen();
// The same, but only when something changed or the terminal was resized.
void FlushScreenIfChanged();

// True while the terminal is too small and shows the notice instead of the
// screen: keys typed then answer nothing the user could see, and are dropped.
bool ShowingSizeNotice();

// The BIOS keyboard buffer: keys in the order typed. Only the bytes of the
// keys the program takes are read from the terminal; the rest stay there
// for whatever reads it next.
bool KeyQueueEmpty();
uint16_t TakeKey();

// A key is queued or its bytes wait in the terminal (nothing is read).
bool KeyWaiting();
// Reads the bytes of one key into the queue, if any wait; true when a key
// was queued. Bytes that make no key are read and dropped.
bool ReadTerminalKey();
// Waits up to timeoutMs (-1: no limit) for terminal input, without reading
// it; a resize or another signal ends the wait early. True when input waits.
bool WaitForTerminalInput(int timeoutMs);
// poll() that a resize ends early too (EINTR): SIGWINCH is blocked but in
// such waits, so that one coming after the last redraw is not missed. In
// the background it leaves the terminal out of the wait (its input is the
// shell's) and ends every 100 ms, to look whether fg gave the job the
// terminal (the screen is then drawn again).
int PollUntilResize(struct pollfd* waits, int count, int timeoutMs);
// Reads and drops every key waiting; a Ctrl-C among them ends the program
// with exit code 255 (the size notice answers no other key).
void DropKeysAtSizeNotice();

// Ctrl-C as the next key typed ends the program with exit code 255; another
// key is read into the queue and the check then waits for it to be taken,
// as DOS looks only at the next key. At the size notice every key waiting
// is dropped instead, up to a Ctrl-C. Cheap when nothing came.
void CheckForBreak();
// The same when the terminal is known to have input.
void CheckForBreakNow();
// The terminal while a Ctrl-C typed there would be seen by CheckForBreakNow,
// else -1 (to leave out of a poll).
int BreakWatchFd();

// The file descriptor of the terminal, and whether fd is that terminal.
int TerminalFd();
bool IsTerminal(int fd);
