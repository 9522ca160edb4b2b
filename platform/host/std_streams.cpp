// Standard output and input: the terminal through the cell buffer, or a
// file or pipe byte for byte. Keys always come from the terminal.
#include "platform/std_streams.h"
#include <errno.h>
#include <poll.h>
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

void WriteAllToStdOut(const uint8_t* bytes, uint16_t count)
{
    uint16_t sent = 0;
    while (sent < count) {
        ssize_t n = write(1, bytes + sent, count - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) FailPlatform("standardni vystup", n < 0 ? errno : EIO);
        sent = (uint16_t)(sent + n);
    }
}

// Waits for redirected input, watching the terminal for Ctrl-C meanwhile.
bool FillInput()
{
    for (;;) {
        struct pollfd waits[2] = {{0, POLLIN, 0}, {BreakWatchFd(), POLLIN, 0}};
        int ready = poll(waits, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                FlushScreenIfChanged();  // a resize
                continue;
            }
            FailPlatform("standardni vstup", errno);
        }
        if (waits[1].revents != 0) CheckForBreakNow();
        if (waits[0].revents == 0) continue;
        ssize_t n = read(0, inputBytes, sizeof inputBytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) FailPlatform("standardni vstup", errno);
        inputLength = (int)n;
        inputPosition = 0;
        return n > 0;
    }
}

}  // namespace

void StartStandardStreams()
{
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
    // Linux text ends a line with LF alone: it is handed over as the CR LF of
    // a DOS line end.
    static bool lineFeedPending = false;
    static uint8_t previousByte = 0;
    if (lineFeedPending) {
        lineFeedPending = false;
        return 10;
    }
    CheckForBreak();
    if (inputPosition == inputLength) {
        if (inputEnded) return -1;
        FlushScreen();  // the program waits for input that may come slowly
        if (!FillInput()) {
            inputEnded = true;
            return -1;
        }
    }
    uint8_t byte = inputBytes[inputPosition++];
    bool loneLineFeed = byte == 10 && previousByte != 13;
    previousByte = byte;
    if (loneLineFeed) {
        lineFeedPending = true;
        return 13;
    }
    return byte;
}
