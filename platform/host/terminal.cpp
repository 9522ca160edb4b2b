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
#include <time.h>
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
// How often a job in the background looks whether it has the terminal again.
const int kForegroundLookMs = 100;
// How long the first draw waits for a window too small to grow, once asked.
const int kSizeRequestWaitMs = 300;

int tty = -1;
// The shell's modes, given back at a stop and on the way out, and raw mode
// as the terminal holds it once set.
struct termios savedModes;
struct termios rawModes;
// Read by the signal handlers as well. Once started, the program keeps the
// terminal in raw mode whenever its job is in the foreground; rawModeSet
// says raw mode is in the terminal now.
volatile sig_atomic_t terminalStarted = 0;
volatile sig_atomic_t rawModeSet = 0;
volatile sig_atomic_t restored = 0;
bool asyncInput = false;  // SIGIO tells when the terminal has input

volatile sig_atomic_t inputArrived = 1;
volatile sig_atomic_t resized = 0;

// The screen as the terminal shows it, and the bytes on their way there.
TerminalShadow shadow;
uint8_t outputBytes[16384];
OutputBuffer output = {outputBytes, sizeof outputBytes, 0, -1, false, 0};
bool screenChanged = true;
bool showingNotice = false;
bool sizeRequestDue = true;  // the first draw asks a window too small to grow
uint16_t bellsSent = 0;
int terminalColumns = kScreenColumns;
int terminalRows = kScreenRows;

KeyDecoder decoder;
uint16_t keyQueue[kKeyQueueSize];
int keyHead = 0;
int keyCount = 0;

struct WindowSize {
    int columns;
    int rows;
};

// Async-signal-safe: the handlers ask too, as a resize may not have been
// seen yet.
WindowSize AskWindowSize()
{
    struct winsize size;
    if (ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) return {size.ws_col, size.ws_row};
    // A terminal that does not tell its size is taken as large enough.
    return {kScreenColumns, kScreenRows};
}

void QueryTerminalSize()
{
    WindowSize size = AskWindowSize();
    terminalColumns = size.columns;
    terminalRows = size.rows;
}

bool TooSmall(WindowSize size)
{
    return size.columns < kScreenColumns || size.rows < kScreenRows;
}

bool TerminalTooSmall()
{
    return TooSmall({terminalColumns, terminalRows});
}

void PutNotice(OutputBuffer* out)
{
    char line[64];
    PutText(out, "\x1b[0m\x1b[2J\x1b[H");
    PutText(out, "Okno terminalu je prilis male.\r\n");
    snprintf(line, sizeof line, "Potrebne: 80 x 25 znaku, nyni %d x %d.\r\n", terminalColumns, terminalRows);
    PutText(out, line);
    PutText(out, "Zvetsete prosim okno.\r\n");
    PutText(out, "Ctrl-C ukonci program.\r\n");
}

// Whether the program's job owns the terminal (a terminal that does not say
// counts as owned). A job in the background leaves the terminal to the
// shell: it draws nothing and sets no modes, and so never stops on SIGTTOU.
// Async-signal-safe.
bool InForeground()
{
    pid_t owner = tcgetpgrp(tty);
    return owner <= 0 || owner == getpgrp();
}

bool SameModes(const struct termios& a, const struct termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Raw mode from the saved modes, with TCSANOW: TCSAFLUSH would drop keys
// typed before the start or the fg. Async-signal-safe.
bool SetRawMode()
{
    struct termios raw = savedModes;
    raw.c_lflag &= ~(tcflag_t)(ISIG | ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(tty, TCSANOW, &raw) != 0) return false;
    if (tcgetattr(tty, &rawModes) != 0) rawModes = raw;
    rawModeSet = 1;
    return true;
}

// Async-signal-safe.
void GiveBackModes()
{
    if (rawModeSet) tcsetattr(tty, TCSANOW, &savedModes);
    rawModeSet = 0;
}

// What the handlers may spend on the terminal before the program ends or
// stops: a terminal that does not read (output stopped, a dead link) gets
// what fits in this time and no more.
const int kSignalOutputMs = 100;
uint8_t signalBytes[65536];

int64_t MonotonicMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Non-blocking writes for at most kSignalOutputMs; only async-signal-safe
// calls. The rest is dropped.
void SendFromSignal(const uint8_t* bytes, size_t count)
{
    int flags = fcntl(tty, F_GETFL);
    if (flags < 0 || fcntl(tty, F_SETFL, flags | O_NONBLOCK) < 0) return;
    int64_t deadline = MonotonicMs() + kSignalOutputMs;
    size_t sent = 0;
    while (sent < count) {
        ssize_t n = write(tty, bytes + sent, count - sent);
        if (n > 0) {
            sent += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) break;
        int64_t left = deadline - MonotonicMs();
        if (left <= 0) break;
        struct pollfd room = {tty, POLLOUT, 0};
        if (poll(&room, 1, (int)left) <= 0) break;
    }
    fcntl(tty, F_SETFL, flags);
}

// Colours reset, the cursor at the PC cursor and shown: the terminal as a
// shell expects it. Appended to out.
void PutShellSequences(OutputBuffer* out)
{
    PutText(out, "\x1b[0m");
    int column = textScreen.cursorColumn < kScreenColumns ? textScreen.cursorColumn : kScreenColumns - 1;
    int row = textScreen.cursorRow < kScreenRows ? textScreen.cursorRow : kScreenRows - 1;
    PutCursorPosition(out, column, row);
    PutText(out, "\x1b[?25h");
}

// The end in a window too small for the screen: the user never saw the
// screen, and a part of it would be no use, so the window is left blank in
// the plain colours with the cursor at the start of its last row, where the
// shell's prompt comes below everything.
void PutBlankWindowForTheShell(OutputBuffer* out, WindowSize size)
{
    PutText(out, "\x1b[0m\x1b[2J");
    PutCursorPosition(out, 0, size.rows - 1);
    PutText(out, "\x1b[?25h");
}

// The last state of the screen, from nothing, then the shell sequences: for
// the handlers, which must not touch the shadow that the interrupted code
// may be using.
void RedrawFromSignal()
{
    static TerminalShadow fresh;
    OutputBuffer out = {signalBytes, sizeof signalBytes, 0, -1, false, 0};
    // CAN ends any escape sequence that the interrupted write left open.
    PutText(&out, "\x18");
    WindowSize size = AskWindowSize();
    if (TooSmall(size)) {
        PutBlankWindowForTheShell(&out, size);
    } else {
        // Whatever a resize or the notice left goes first.
        if (resized || showingNotice) PutText(&out, "\x1b[0m\x1b[2J");
        ForgetTerminal(&fresh);
        fresh.visibleColumns = size.columns;
        fresh.visibleRows = size.rows;
        ComposeScreenUpdate(&textScreen, &fresh, &out);
        PutShellSequences(&out);
    }
    SendFromSignal(out.bytes, out.length);
}

// The end of every way out. From a handler only async-signal-safe calls,
// and no write that could block. In the background nothing is drawn and
// the modes, the shell's, are left as they are.
void EndWithTheTerminal(bool fromSignal)
{
    if (restored) {
        // A signal that came while the program restored: the modes at least.
        if (InForeground()) GiveBackModes();
        return;
    }
    restored = 1;
    if (!InForeground()) return;
    if (fromSignal) {
        RedrawFromSignal();
    } else {
        output.failed = false;
        if (resized) {
            resized = 0;
            QueryTerminalSize();
            showingNotice = true;  // clear whatever the resize left
        }
        if (TerminalTooSmall()) {
            PutBlankWindowForTheShell(&output, {terminalColumns, terminalRows});
        } else {
            if (showingNotice) {
                PutText(&output, "\x1b[0m\x1b[2J");
                ForgetTerminal(&shadow);
            }
            shadow.visibleColumns = terminalColumns;
            shadow.visibleRows = terminalRows;
            ComposeScreenUpdate(&textScreen, &shadow, &output);
            PutShellSequences(&output);
        }
        FlushOutput(&output);
    }
    GiveBackModes();
}

// Should the shell take the terminal between the look and the calls, they
// go through rather than stop the program on its way out (SIGTTOU).
void PutBackModes(bool fromSignal)
{
    if (tty < 0) return;
    sigset_t terminalOutput, before;
    sigemptyset(&terminalOutput);
    sigaddset(&terminalOutput, SIGTTOU);
    sigprocmask(SIG_BLOCK, &terminalOutput, &before);
    EndWithTheTerminal(fromSignal);
    sigprocmask(SIG_SETMASK, &before, nullptr);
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

// Raw mode back once the job has the terminal (fg, or a stop that did not
// happen), unless it runs in the background. The modes found are the
// shell's, given back later, unless they are still our raw mode (as an
// unseen stop, SIGSTOP, leaves them). The next refresh redraws the whole
// screen. Async-signal-safe.
void TakeTerminalBack()
{
    if (terminalStarted && !restored && tcgetpgrp(tty) == getpgrp()) {
        struct termios found;
        if (tcgetattr(tty, &found) == 0 && !(rawModeSet && SameModes(found, rawModes))) savedModes = found;
        SetRawMode();
        inputArrived = 1;  // SIGIO told of input in the background too, which was the shell's then
    }
    resized = 1;
}

// From the program's own code: a job brought to the foreground without a
// SIGCONT (bash's fg of a job that runs in the background sends none) takes
// the terminal as the SIGCONT would have had it take it.
void TakeTerminalIfBack()
{
    if (!terminalStarted || restored || rawModeSet) return;  // the usual case, with no system call
    sigset_t continued, before;
    sigemptyset(&continued);
    sigaddset(&continued, SIGCONT);
    sigprocmask(SIG_BLOCK, &continued, &before);
    if (terminalStarted && !restored && !rawModeSet && tcgetpgrp(tty) == getpgrp()) {
        TakeTerminalBack();
        if (!rawModeSet) FailPlatform("nastaveni terminalu", errno);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void OnStopSignal(int)
{
    int savedErrno = errno;
    // In the foreground the shell gets its modes and a plain cursor while we
    // are stopped; in the background the terminal is the shell's already,
    // and the stop sends nothing.
    if (terminalStarted && !restored && InForeground()) {
        OutputBuffer out = {signalBytes, sizeof signalBytes, 0, -1, false, 0};
        PutText(&out, "\x18");
        PutShellSequences(&out);
        SendFromSignal(out.bytes, out.length);
        GiveBackModes();
    }
    // Stop as the default action would; SIGCONT resumes here.
    struct sigaction ownAction;
    struct sigaction stop;
    memset(&stop, 0, sizeof stop);
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ownAction);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop happens here
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &ownAction, nullptr);
    // The kernel does not stop a process group that no shell could continue
    // (an orphaned one): no SIGCONT comes then, and the terminal is taken
    // back here. After a real stop OnContinue, held until now, looks again.
    TakeTerminalBack();
    errno = savedErrno;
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
    int savedErrno = errno;
    TakeTerminalBack();
    errno = savedErrno;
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
    // The end and the stop handler share the signal-time buffer: neither
    // interrupts the other, nor OnContinue, which changes the modes they
    // give back; and the shell taking the terminal meanwhile does not stop
    // them (SIGTTOU).
    for (int signalNumber : endSignals) sigaddset(&action.sa_mask, signalNumber);
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    sigaddset(&action.sa_mask, SIGTTOU);
    for (int signalNumber : endSignals) sigaction(signalNumber, &action, nullptr);
    action.sa_handler = OnStopSignal;
    sigaction(SIGTSTP, &action, nullptr);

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

    // A job in the background reads nothing from the terminal (the input is
    // the shell's); should a read slip through as the shell takes the
    // terminal, it fails (EIO) rather than stopping the job.
    signal(SIGTTIN, SIG_IGN);

    // A file-size limit is a full disk to the file layer. (SIGPIPE is the
    // standard streams' own: StartStandardStreams ignores it.)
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

[[noreturn]] void EndOnBreak()
{
    RestoreTerminal();
    exit(255);
}

// Queues decoded keys; with breakCheck, a Ctrl-C ends the program at once.
void QueueDecodedKeys(const uint16_t* keys, int count, bool breakCheck)
{
    for (int k = 0; k < count; ++k) {
        if (breakCheck && (uint8_t)keys[k] == kCtrlC) EndOnBreak();
        QueueKey(keys[k]);
    }
}

// Whether the terminal has a byte for the program within timeoutMs. SIGWINCH
// stays blocked, so a resize waits for the next PollUntilResize (a key or
// stream wait). In the background the bytes are the shell's: none is the
// program's until its job is in the foreground again.
bool TerminalHasInput(int timeoutMs)
{
    if (!InForeground()) return false;
    for (;;) {
        struct pollfd wait = {tty, POLLIN, 0};
        int ready = poll(&wait, 1, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR) continue;  // SIGIO, SIGCONT
            FailPlatform("cteni z terminalu", errno);
        }
        if (ready == 0) return false;
        if (!(wait.revents & POLLIN)) FailPlatform("cteni z terminalu", EIO);  // hung up or gone
        return true;
    }
}

// Reads the bytes of one key and no more, so that keys the program never
// takes stay in the terminal for the shell: byte by byte, waiting up to the
// escape timeout for the rest of a sequence. Bytes that make no key are
// dropped and the next key is read while bytes are waiting. True when a key
// was queued.
bool ReadKeyBytes(bool breakCheck)
{
    uint16_t keys[kDecodedKeysMax];
    for (;;) {
        bool waiting = KeyDecoderWaiting(&decoder);
        if (!TerminalHasInput(waiting ? kEscapeTimeoutMs : 0)) {
            if (!waiting) return false;
            int count = FlushKeyDecoder(&decoder, keys);
            QueueDecodedKeys(keys, count, breakCheck);
            if (count > 0) return true;
            continue;
        }
        uint8_t byte;
        ssize_t n = read(tty, &byte, 1);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            // The shell took the terminal between the look and the read:
            // with SIGTTIN ignored, the read fails instead of stopping us.
            if (errno == EIO && !InForeground()) continue;
            FailPlatform("cteni z terminalu", errno);
        }
        if (n == 0) FailPlatform("cteni z terminalu", EIO);
        int count = DecodeKeyByte(&decoder, byte, keys);
        QueueDecodedKeys(keys, count, breakCheck);
        if (count > 0) return true;
    }
}

// Asks the terminal to make the window 80x25, or taller or wider where it
// is one of them already (the window-size request of xterm, which several
// emulators honour; the others ignore it), and waits a little for the
// resize. Asked once, at the first draw: a window the user makes smaller
// later is the user's choice. The resize that came leaves `resized` set, so
// the draw that follows takes the new size.
void AskForScreenSize()
{
    char request[32];
    int rows = terminalRows > kScreenRows ? terminalRows : kScreenRows;
    int columns = terminalColumns > kScreenColumns ? terminalColumns : kScreenColumns;
    snprintf(request, sizeof request, "\x1b[8;%d;%dt", rows, columns);
    PutText(&output, request);
    if (!FlushOutput(&output)) FailPlatform("zapis na terminal", output.error);
    // SIGWINCH is blocked here, so one that came already ends the wait at
    // once; the end signals still act during it.
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    int64_t deadline = MonotonicMs() + kSizeRequestWaitMs;
    for (int64_t left; (left = deadline - MonotonicMs()) > 0;) {
        struct timespec timeout = {(time_t)(left / 1000), (long)(left % 1000) * 1000000L};
        if (sigtimedwait(&resize, nullptr, &timeout) != SIGWINCH) continue;
        resized = 1;
        QueryTerminalSize();
        if (!TerminalTooSmall()) break;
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
    atexit(RestoreTerminal);
    EnableInputSignal();

    // Started in the background (&), the program waits for the fg that
    // gives it the terminal; the modes are read again then.
    terminalStarted = 1;
    if (InForeground() && !rawModeSet && !SetRawMode()) FailPlatform("nastaveni terminalu", errno);

    QueryTerminalSize();
    // The PC is in text mode 3 when a program starts, as the shell left it.
    ScreenSetMode3(&textScreen);
    ForgetTerminal(&shadow);
    // Keys typed before the start were echoed by the still cooked terminal.
    PutText(&output, "\x1b[2J");
    screenChanged = true;
    return true;
}

// The program's own way out. The end signals stay open: one that comes
// while a terminal that does not read holds the last draw still ends the
// program (the handler then only gives back the modes).
void RestoreTerminal()
{
    PutBackModes(false);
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
    // A job in the background (bg) leaves the terminal to the shell; its fg
    // draws the whole screen again.
    if (!InForeground()) return;
    TakeTerminalIfBack();
    if (sizeRequestDue) {
        sizeRequestDue = false;
        QueryTerminalSize();
        if (TerminalTooSmall()) AskForScreenSize();
    }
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
    // The PC's beep is the terminal's BEL, sent with the screen it answers.
    for (; bellsSent != textScreen.bellsRung; ++bellsSent) PutText(&output, "\a");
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

uint16_t TakeKey()
{
    uint16_t key = keyQueue[keyHead];
    keyHead = (keyHead + 1) % kKeyQueueSize;
    --keyCount;
    return key;
}

bool KeyWaiting()
{
    return keyCount > 0 || KeyDecoderWaiting(&decoder) || TerminalHasInput(0);
}

bool ReadTerminalKey()
{
    return ReadKeyBytes(false);
}

int PollUntilResize(struct pollfd* waits, int count, int timeoutMs)
{
    // SIGWINCH is blocked except inside this wait, so a resize that comes
    // after the last redraw still wakes the wait to redraw. A SIGCONT that
    // came outside it (the program stopped in a read from the background,
    // say) has asked for a redraw already: the wait ends at once for it,
    // unless the job is in the background, where nothing is drawn until the
    // job is in the foreground again: the SIGCONT of fg ends the wait, and
    // as bash's fg of a job that runs sends none, a wait in the background
    // also ends every kForegroundLookMs to look. SIGCONT is held from that
    // look to the wait, so none slips between.
    sigset_t continued, before;
    sigemptyset(&continued);
    sigaddset(&continued, SIGCONT);
    sigprocmask(SIG_BLOCK, &continued, &before);
    TakeTerminalIfBack();
    bool foreground = InForeground();
    if (resized && foreground) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        errno = EINTR;  // as if the resize had come inside the wait
        return -1;
    }
    int waitMs = timeoutMs;
    if (!foreground && (waitMs < 0 || waitMs > kForegroundLookMs)) waitMs = kForegroundLookMs;
    // In the background the terminal's input is the shell's: the wait
    // leaves the terminal out (poll passes over a negative descriptor), so
    // that what is typed there does not wake it.
    for (int w = 0; w < count; ++w)
        if (!foreground && waits[w].fd == tty) waits[w].fd = ~tty;
    sigset_t waitMask = before;
    sigdelset(&waitMask, SIGWINCH);
    sigdelset(&waitMask, SIGCONT);
    struct timespec timeout = {waitMs / 1000, (long)(waitMs % 1000) * 1000000L};
    int ready = ppoll(waits, (nfds_t)count, waitMs < 0 ? nullptr : &timeout, &waitMask);
    int error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    for (int w = 0; w < count; ++w)
        if (waits[w].fd == ~tty) waits[w].fd = tty;
    if (ready == 0 && waitMs != timeoutMs) {
        ready = -1;  // ended early to look, as a signal ends it
        error = EINTR;
    }
    errno = error;
    return ready;
}

bool WaitForTerminalInput(int timeoutMs)
{
    struct pollfd wait = {tty, POLLIN, 0};
    int ready = PollUntilResize(&wait, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) FailPlatform("cteni z terminalu", errno);
    return ready > 0;
}

void DropKeysAtSizeNotice()
{
    for (int k = 0; k < keyCount; ++k)
        if ((uint8_t)keyQueue[(keyHead + k) % kKeyQueueSize] == kCtrlC) EndOnBreak();
    keyCount = 0;
    while (ReadKeyBytes(true)) keyCount = 0;
}

void CheckForBreak()
{
    if (tty < 0 || (asyncInput && !inputArrived)) return;
    CheckForBreakNow();
}

void CheckForBreakNow()
{
    if (showingNotice) {
        // No key answers the notice: none can stand before a Ctrl-C.
        inputArrived = 0;
        DropKeysAtSizeNotice();
        return;
    }
    // As DOS does it: the next key decides. A Ctrl-C behind a key the
    // program has not read yet waits for that key to be read.
    if (keyCount > 0) {
        if ((uint8_t)keyQueue[keyHead] == kCtrlC) EndOnBreak();
        return;
    }
    inputArrived = 0;
    // More may wait behind the key read: the next check looks again.
    if (ReadKeyBytes(true)) inputArrived = 1;
}

int BreakWatchFd()
{
    return keyCount > 0 && !showingNotice ? -1 : tty;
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
