#include "platform/host/terminal.h"
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "platform/common/text_screen.h"
#include "platform/host/key_decoder.h"
#include "platform/host/scratch_files.h"
#include "platform/host/screen_writer.h"

namespace {

// A lone ESC is the Esc key when nothing follows within this time.
const int kEscapeTimeoutMs = 50;
const int kKeyQueueSize = 1024;
const uint8_t kCtrlC = 3;

int tty = -1;
struct termios savedModes;
bool rawModeSet = false;
bool restored = false;
bool asyncInput = false;  // SIGIO tells when the terminal has input

volatile sig_atomic_t inputArrived = 1;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

// The screen as the terminal shows it, and the bytes on their way there.
TerminalShadow shadow;
uint8_t outputBytes[16384];
OutputBuffer output = {outputBytes, sizeof outputBytes, 0, -1, false, 0};
bool screenChanged = true;
bool showingNotice = false;
int terminalColumns = kScreenColumns;
int terminalRows = kScreenRows;

KeyDecoder decoder;
uint16_t keyQueue[kKeyQueueSize];
int keyHead = 0;
int keyCount = 0;

void QueryTerminalSize()
{
    struct winsize size;
    if (ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        terminalColumns = size.ws_col;
        terminalRows = size.ws_row;
    } else {
        // A terminal that does not tell its size is taken as large enough.
        terminalColumns = kScreenColumns;
        terminalRows = kScreenRows;
    }
}

bool TerminalTooSmall()
{
    return terminalColumns < kScreenColumns || terminalRows < kScreenRows;
}

void PutNotice(OutputBuffer* out)
{
    char line[64];
    PutText(out, "\x1b[0m\x1b[2J\x1b[H");
    PutText(out, "Okno terminalu je prilis male.\r\n");
    snprintf(line, sizeof line, "Potrebne: 80 x 25 znaku, nyni %d x %d.\r\n", terminalColumns, terminalRows);
    PutText(out, line);
    PutText(out, "Zvetsete prosim okno.\r\n");
}

// The last state of the screen, from nothing: for the handlers, which must
// not touch the shadow that the interrupted code may be using.
void RedrawFromSignal(bool finalDraw)
{
    static uint8_t bytes[4096];
    static TerminalShadow fresh;
    OutputBuffer out = {bytes, sizeof bytes, 0, tty, false, 0};
    // CAN ends any escape sequence that the interrupted write left open.
    PutText(&out, "\x18");
    ForgetTerminal(&fresh);
    fresh.visibleColumns = terminalColumns;
    fresh.visibleRows = terminalRows;
    if (finalDraw && TerminalTooSmall()) PutText(&out, "\x1b[0m\x1b[2J");
    ComposeScreenUpdate(&textScreen, &fresh, &out);
    FlushOutput(&out);
}

// The end of every way out; only async-signal-safe calls.
void PutBackModes(bool fromSignal)
{
    if (tty < 0) return;
    if (restored) {
        // A signal that came while the program restored: the modes at least.
        if (rawModeSet) tcsetattr(tty, TCSANOW, &savedModes);
        return;
    }
    restored = true;
    if (fromSignal) {
        RedrawFromSignal(true);
    } else {
        output.failed = false;
        if (resized) {
            resized = 0;
            QueryTerminalSize();
            showingNotice = true;  // clear whatever the resize left
        }
        if (showingNotice || TerminalTooSmall()) {
            PutText(&output, "\x1b[0m\x1b[2J");
            ForgetTerminal(&shadow);
        }
        shadow.visibleColumns = terminalColumns;
        shadow.visibleRows = terminalRows;
        ComposeScreenUpdate(&textScreen, &shadow, &output);
        FlushOutput(&output);
    }
    static uint8_t bytes[64];
    OutputBuffer out = {bytes, sizeof bytes, 0, tty, false, 0};
    PutText(&out, "\x1b[0m");
    int column = textScreen.cursorColumn < kScreenColumns ? textScreen.cursorColumn : kScreenColumns - 1;
    int row = textScreen.cursorRow < kScreenRows ? textScreen.cursorRow : kScreenRows - 1;
    PutCursorPosition(&out, column, row);
    PutText(&out, "\x1b[?25h");
    FlushOutput(&out);
    if (rawModeSet) tcsetattr(tty, TCSANOW, &savedModes);
}

// The program's own way out: the end signals wait until it is done.
void RestoreFromProgram()
{
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    sigaddset(&endSignals, SIGQUIT);
    sigprocmask(SIG_BLOCK, &endSignals, nullptr);
    PutBackModes(false);
}

void RestoreAtExit()
{
    RestoreFromProgram();
}

void OnEndSignal(int signalNumber)
{
    if (signalNumber == SIGTERM || signalNumber == SIGHUP) RemoveCreatedScratchFiles();
    PutBackModes(true);
    if (signalNumber == SIGINT || signalNumber == SIGTERM || signalNumber == SIGHUP) _exit(255);
    // A crash, SIGQUIT or SIGABRT: end as the signal would have ended us.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void OnResize(int)
{
    resized = 1;
}

void OnInput(int)
{
    inputArrived = 1;
}

void OnContinue(int)
{
    // The shell may have reset the modes while we were stopped.
    if (rawModeSet && !restored) {
        struct termios raw = savedModes;
        raw.c_lflag &= ~(tcflag_t)(ISIG | ICANON | ECHO | IEXTEN);
        raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(tty, TCSANOW, &raw);
    }
    resized = 1;
}

void InstallHandlers()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnEndSignal;
    // Every signal whose default ends the process, so none leaves the terminal raw.
    const int endSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                              SIGABRT, SIGTRAP, SIGSYS,  SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGXCPU};
    for (int signalNumber : endSignals) sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : endSignals) sigaction(signalNumber, &action, nullptr);

    // No SA_RESTART: a wait for a key wakes up to redraw.
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnResize;
    sigaction(SIGWINCH, &action, nullptr);
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, nullptr);
    action.sa_handler = OnContinue;
    sigaction(SIGCONT, &action, nullptr);

    action.sa_handler = OnInput;
    action.sa_flags = SA_RESTART;
    sigaction(SIGIO, &action, nullptr);

    // A closed pipe on standard output is an error to report, not a silent
    // death; a file-size limit is a full disk to the file layer.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

// SIGIO on terminal input lets the break check skip the system call when
// nothing was typed; without it every check polls.
void EnableInputSignal()
{
    int flags = fcntl(tty, F_GETFL);
    if (flags < 0 || fcntl(tty, F_SETOWN, getpid()) < 0) return;
    if (fcntl(tty, F_SETFL, flags | O_ASYNC) < 0) return;
    asyncInput = true;
}

void QueueKey(uint16_t key)
{
    if (keyCount == kKeyQueueSize) return;  // a full BIOS buffer drops the key
    keyQueue[(keyHead + keyCount) % kKeyQueueSize] = key;
    ++keyCount;
}

// Queues decoded keys; with breakCheck, a Ctrl-C ends the program at once.
void QueueDecodedKeys(const uint16_t* keys, int count, bool breakCheck)
{
    for (int k = 0; k < count; ++k) {
        if (breakCheck && (uint8_t)keys[k] == kCtrlC) {
            RestoreTerminal();
            exit(255);
        }
        QueueKey(keys[k]);
    }
}

void TakeTerminalBytes(const uint8_t* bytes, int count, bool breakCheck)
{
    uint16_t keys[kDecodedKeysMax];
    for (int i = 0; i < count; ++i) QueueDecodedKeys(keys, DecodeKeyByte(&decoder, bytes[i], keys), breakCheck);
}

void FlushDecoder(bool breakCheck)
{
    uint16_t keys[kDecodedKeysMax];
    QueueDecodedKeys(keys, FlushKeyDecoder(&decoder, keys), breakCheck);
}

// Reads until the terminal has nothing more, so that a Ctrl-C behind other
// keys is seen too.
void Pump(int timeoutMs, bool breakCheck)
{
    for (;;) {
        struct pollfd wait = {tty, POLLIN, 0};
        // SIGWINCH is blocked except inside this wait, so a resize that
        // comes after the last redraw still wakes the wait to redraw.
        sigset_t waitMask;
        sigprocmask(SIG_BLOCK, nullptr, &waitMask);
        sigdelset(&waitMask, SIGWINCH);
        struct timespec timeout = {timeoutMs / 1000, (long)(timeoutMs % 1000) * 1000000L};
        int ready = ppoll(&wait, 1, timeoutMs < 0 ? nullptr : &timeout, &waitMask);
        if (ready < 0) {
            if (errno == EINTR) return;  // a resize or input signal: the caller looks again
            FailPlatform("cteni z terminalu", errno);
        }
        if (ready == 0) {
            if (KeyDecoderWaiting(&decoder)) FlushDecoder(breakCheck);
            return;
        }
        if (!(wait.revents & POLLIN)) FailPlatform("cteni z terminalu", EIO);  // hung up or gone
        uint8_t bytes[256];
        ssize_t count = read(tty, bytes, sizeof bytes);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            FailPlatform("cteni z terminalu", errno);
        }
        if (count == 0) FailPlatform("cteni z terminalu", EIO);
        TakeTerminalBytes(bytes, (int)count, breakCheck);
        // The rest of an escape sequence may still be on its way.
        timeoutMs = KeyDecoderWaiting(&decoder) ? kEscapeTimeoutMs : 0;
    }
}

}  // namespace

bool StartTerminal()
{
    tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        fprintf(stderr, "korvanek: terminal /dev/tty nelze otevrit (%s); program potrebuje terminal.\n",
                strerror(errno));
        return false;
    }
    if (tcgetattr(tty, &savedModes) != 0) {
        fprintf(stderr, "korvanek: /dev/tty neni terminal (%s).\n", strerror(errno));
        close(tty);
        tty = -1;
        return false;
    }
    output.fd = tty;
    InstallHandlers();
    atexit(RestoreAtExit);
    EnableInputSignal();

    // Once, with TCSANOW: TCSAFLUSH would drop keys typed before the start.
    struct termios raw = savedModes;
    raw.c_lflag &= ~(tcflag_t)(ISIG | ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(tty, TCSANOW, &raw) != 0) FailPlatform("nastaveni terminalu", errno);
    rawModeSet = true;

    QueryTerminalSize();
    // The PC is in text mode 3 when a program starts, as the shell left it.
    ScreenSetMode3(&textScreen);
    ForgetTerminal(&shadow);
    // Keys typed before the start were echoed by the still cooked terminal.
    PutText(&output, "\x1b[2J");
    screenChanged = true;
    return true;
}

void RestoreTerminal()
{
    RestoreFromProgram();
}

void FailPlatform(const char* what, int error)
{
    output.length = 0;  // what could not be sent is not sent again
    RestoreTerminal();
    fprintf(stderr, "korvanek: chyba platformy (%s): %s\n", what, strerror(error));
    exit(kPlatformFaultExitCode);
}

void MarkScreenChanged()
{
    screenChanged = true;
}

void FlushScreen()
{
    if (tty < 0 || restored) return;
    if (resized) {
        resized = 0;
        QueryTerminalSize();
        // Terminals reflow or clear on a resize: draw everything again.
        ForgetTerminal(&shadow);
        PutText(&output, "\x1b[0m\x1b[2J");
        showingNotice = false;
    }
    if (TerminalTooSmall()) {
        if (!showingNotice) PutNotice(&output);
        showingNotice = true;
        ForgetTerminal(&shadow);
    } else {
        if (showingNotice) {
            PutText(&output, "\x1b[0m\x1b[2J");
            showingNotice = false;
        }
        shadow.visibleColumns = kScreenColumns;
        shadow.visibleRows = kScreenRows;
        ComposeScreenUpdate(&textScreen, &shadow, &output);
    }
    screenChanged = false;
    if (!FlushOutput(&output)) FailPlatform("zapis na terminal", output.error);
}

void FlushScreenIfChanged()
{
    if (screenChanged || resized) FlushScreen();
}

bool KeyQueueEmpty()
{
    return keyCount == 0;
}

void DropQueuedKeys()
{
    keyCount = 0;
}

uint16_t TakeKey()
{
    uint16_t key = keyQueue[keyHead];
    keyHead = (keyHead + 1) % kKeyQueueSize;
    --keyCount;
    return key;
}

void PumpTerminalKeys(int timeoutMs)
{
    inputArrived = 0;
    Pump(timeoutMs, false);
}

void CheckForBreak()
{
    if (tty < 0 || (asyncInput && !inputArrived)) return;
    CheckForBreakNow();
}

void CheckForBreakNow()
{
    inputArrived = 0;
    Pump(0, true);
}

bool ShowingSizeNotice()
{
    return showingNotice;
}

int TerminalFd()
{
    return tty;
}

bool IsTerminal(int fd)
{
    if (!isatty(fd)) return false;
    // /dev/tty itself has its own device number: ask for the real ones.
    unsigned int fdDevice = 0, ttyDevice = 0;
    if (ioctl(fd, TIOCGDEV, &fdDevice) != 0 || ioctl(tty, TIOCGDEV, &ttyDevice) != 0) return true;
    return fdDevice == ttyDevice;
}
