// Standard output and standard input through DOS handles 0 and 1; the
// console line input is the shared one, echoing through the BIOS teletype.
#include "platform/std_streams.h"
#include "platform/common/line_input.h"
#include "platform/dos/bios_dos_calls.h"

static const uint16_t kStdIn = 0;
static const uint16_t kStdOut = 1;

// INT 21h AH=40h/3Fh on a handle; the bytes moved, or -1 when the request failed.
static int16_t TransferBytes(uint16_t function, uint16_t handle, const void* buffer, uint16_t count)
{
    DosRegisters regs;
    return CallDos(function, handle, count, (uint16_t)buffer, &regs) ? -1 : (int16_t)regs.ax;
}

void StdOutWrite(const uint8_t* bytes, uint16_t count)
{
    TransferBytes(0x4000, kStdOut, bytes, count);  // INT 21h AH=40h, BX=1
}

// The echo goes to the screen even when standard output is redirected, so
// that only the program's own line ends reach a redirected output.
void ConsoleEcho(uint8_t byte)
{
    // INT 10h AH=0Eh: teletype (CR, LF, BS, BEL, scroll), BH = page 0. Some
    // video BIOSes change BP and other registers when they scroll.
    CallVideoBios((uint16_t)(0x0E00 | byte), 0, 0, nullptr);
}

// True when handle 0 is the console input device.
static bool StdInIsConsole()
{
    // INT 21h AX=4400h: device information in DX
    DosRegisters regs;
    if (CallDos(0x4400, kStdIn, 0, 0, &regs)) return false;
    const uint16_t kIsDevice = 0x80;
    const uint16_t kIsConsoleInput = 0x01;
    return (regs.dx & kIsDevice) && (regs.dx & kIsConsoleInput);
}

// True when a read of handle 0 would not wait. INT 21h AX=4406h (input
// status): AL=FFh for a file not at its end or a device that has a byte.
static bool StdInReady()
{
    DosRegisters regs;
    return !CallDos(0x4406, kStdIn, 0, 0, &regs) && (uint8_t)regs.ax == 0xFF;
}

// The console line taken last, with its CR LF, handed out byte by byte.
static uint8_t consoleLine[kLineInputMax + 2];
static uint16_t lineBytes;
static uint16_t linePosition;
// A byte of redirected input read ahead by StdInWaitingByte.
static bool aheadHeld;
static uint8_t aheadByte;

int16_t StdInReadByte()
{
    if (linePosition < lineBytes) return consoleLine[linePosition++];
    if (aheadHeld) {
        aheadHeld = false;
        return aheadByte;
    }
    if (!StdInIsConsole()) {
        uint8_t byte;
        // INT 21h AH=3Fh, BX=0: one byte; 0 bytes is the end of input.
        return TransferBytes(0x3F00, kStdIn, &byte, 1) == 1 ? byte : -1;
    }
    int length = ReadConsoleLine(consoleLine);
    consoleLine[length] = 13;
    consoleLine[length + 1] = 10;
    lineBytes = (uint16_t)(length + 2);
    linePosition = 0;
    return consoleLine[linePosition++];
}

int16_t StdInWaitingByte()
{
    // The line input hands out a line with its CR LF, so after its CR the
    // line feed is always there; a new console line would wait for Enter.
    if (linePosition < lineBytes) return consoleLine[linePosition];
    if (aheadHeld) return aheadByte;
    if (StdInIsConsole() || !StdInReady()) return -1;
    // INT 21h AH=3Fh, BX=0: the byte is kept for the next read.
    if (TransferBytes(0x3F00, kStdIn, &aheadByte, 1) != 1) return -1;
    aheadHeld = true;
    return aheadByte;
}
