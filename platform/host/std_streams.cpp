// Standard output and input: the terminal through the cell buffer, or a
// file or pipe byte for byte. Keys always come from the terminal. As under
// DOS, a failed standard-stream request is passed over: a write that fails
// is dropped, a read that fails is the end of the input.
#include "platform/std_streams.h"
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include "platform/common/line_input.h"
#include "platform/common/text_screen.h"
#include "platform/host/host_streams.h"
#include "platform/host/terminal.h"

namespace {

bool stdoutIsTerminal = false;
bool stdinIsTerminal = false;

// The console line handed out byte by byte, then CR LF.
uint8_t consoleLine[kLineInputMax + 2];
int consoleLineLength = 0;
int consoleLinePosition = 0;

// Redirected input, one read() at a time.
uint8_t inputBytes[512];
int inputLength = 0;
int inputPosition = 0;
bool inputEnded = false;
// Linux text ends a line with LF alone: it is handed over as the CR LF of
// a DOS line end.
bool lineFeedPending = false;
uint8_t previousByte = 0;

// Waits until fd is ready for `events`, watching the terminal for Ctrl-C
// meanwhile; false when the wait itself fails.
bool AwaitStream(int fd, short events)
{
    for (;;) {
        struct pollfd waits[2] = {{fd, events, 0}, {BreakWatchFd(), POLLIN, 0}};
        int ready = PollUntilResize(waits, 2, -1);
        if (ready < 0) {
            if (errno != EINTR) return false;
            FlushScreenIfChanged();  // a resize, or SIGCONT
            continue;
        }
        if (waits[1].revents != 0) CheckForBreakNow();
        if (waits[0].revents != 0) return true;  // ready, or an error the request will meet
    }
}

void WriteAllToStdOut(const uint8_t* bytes, uint16_t count)
{
    uint16_t sent = 0;
    while (sent < count) {
        ssize_t n = write(1, bytes + sent, count - sent);
        if (n < 0 && errno == EINTR) continue;
        // A pipe or device that takes nothing now (non-blocking) is waited for.
        if (n < 0 && errno == EAGAIN && AwaitStream(1, POLLOUT)) continue;
        // A full disk, a closed pipe (SIGPIPE is ignored), a stream opened for
        // reading only: the rest of the write is dropped.
        if (n <= 0) return;
        sent = (uint16_t)(sent + n);
    }
}

// Reads the next bytes of redirected input; with wait false, only when they
// are already there. False when nothing came: the end of input, a failed
// read (also the end), or, without waiting, nothing yet.
bool FillInput(bool wait)
{
    for (;;) {
        if (wait) {
            if (!AwaitStream(0, POLLIN)) break;
        } else {
            struct pollfd input = {0, POLLIN, 0};
            int ready = poll(&input, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return false;
            if (ready < 0) break;
        }
        ssize_t n = read(0, inputBytes, sizeof inputBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!wait) return false;
            continue;
        }
        if (n <= 0) break;  // the end, or a read that failed (a directory, a write-only stream)
        inputLength = (int)n;
        inputPosition = 0;
        return true;
    }
    inputEnded = true;
    return false;
}

// The byte StdInReadByte hands over next from inputBytes.
uint8_t TranslatedByte(uint8_t byte)
{
    return byte == 10 && previousByte != 13 ? 13 : byte;
}

}  // namespace

void StartStandardStreams()
{
    // A pipe whose reader is gone fails the write (EPIPE), which is passed
    // over, instead of ending the program.
    signal(SIGPIPE, SIG_IGN);
    stdoutIsTerminal = IsTerminal(1);
    stdinIsTerminal = IsTerminal(0);
}

void ConsoleEcho(uint8_t byte)
{
    ScreenTeletype(&textScreen, byte);
    MarkScreenChanged();
}

void StdOutWrite(const uint8_t* bytes, uint16_t count)
{
    CheckForBreak();  // INT 21h AH=40h, handle 1: Ctrl-C ends the program here
    if (!stdoutIsTerminal) {
        WriteAllToStdOut(bytes, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) ScreenTeletype(&textScreen, bytes[i]);
    MarkScreenChanged();
}

int16_t StdInReadByte()
{
    // INT 21h AH=3Fh, handle 0
    if (stdinIsTerminal) {
        if (consoleLinePosition == consoleLineLength) {
            consoleLineLength = ReadConsoleLine(consoleLine);
            consoleLine[consoleLineLength++] = 13;
            consoleLine[consoleLineLength++] = 10;
            consoleLinePosition = 0;
        }
        return consoleLine[consoleLinePosition++];
    }
    if (lineFeedPending) {
        lineFeedPending = false;
        return 10;
    }
    CheckForBreak();
    if (inputPosition == inputLength) {
        if (inputEnded) return -1;
        FlushScreen();  // the program waits for input that may come slowly
        if (!FillInput(true)) return -1;
    }
    uint8_t byte = inputBytes[inputPosition++];
    uint8_t handed = TranslatedByte(byte);
    previousByte = byte;
    if (handed != byte) lineFeedPending = true;
    return handed;
}

int16_t StdInWaitingByte()
{
    if (stdinIsTerminal) return consoleLinePosition < consoleLineLength ? consoleLine[consoleLinePosition] : -1;
    if (lineFeedPending) return 10;
    if (inputPosition == inputLength && (inputEnded || !FillInput(false))) return -1;
    return TranslatedByte(inputBytes[inputPosition]);
}
