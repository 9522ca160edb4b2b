// Standard output and standard input through DOS handles 0 and 1; the
// console line input is the shared one, echoing through the BIOS teletype.
#include "platform/std_streams.h"
#include "platform/common/line_input.h"

static const uint16_t kStdIn = 0;
static const uint16_t kStdOut = 1;

// INT 21h AH=40h/3Fh (in AX) on the handle BX, CX bytes at DS:DX: the bytes
// moved, or FFFFh when CF came back set.
static uint16_t DosTransfer(uint16_t function, uint16_t handle, uint16_t count, uint16_t buffer);
#pragma aux DosTransfer = \
    "int 21h" \
    "sbb cx, cx" \
    "or ax, cx" \
    __parm [__ax] [__bx] [__cx] [__dx] \
    __value [__ax] \
    __modify __exact [__ax __cx];

// The bytes moved, or -1 when the request failed.
static int16_t TransferBytes(uint16_t function, uint16_t handle, const void* buffer, uint16_t count)
{
    return (int16_t)DosTransfer(function, handle, count, (uint16_t)buffer);
}

void StdOutWrite(const uint8_t* bytes, uint16_t count)
{
    TransferBytes(0x4000, kStdOut, bytes, count);  // INT 21h AH=40h, BX=1
}

// INT 10h AH=0Eh: teletype (CR, LF, BS, BEL, scroll), BH = page 0. Some
// video BIOSes change BP and other registers when they scroll: all are kept.
static void BiosTeletype(uint8_t byte);
#pragma aux BiosTeletype = \
    "push bp" \
    "push si" \
    "push di" \
    "push bx" \
    "push cx" \
    "push dx" \
    "mov ah, 0Eh" \
    "xor bh, bh" \
    "int 10h" \
    "pop dx" \
    "pop cx" \
    "pop bx" \
    "pop di" \
    "pop si" \
    "pop bp" \
    __parm [__al] \
    __modify __exact [__ax];

// The echo goes to the screen even when standard output is redirected, so
// that only the program's own line ends reach a redirected output.
void ConsoleEcho(uint8_t byte)
{
    BiosTeletype(byte);  // INT 10h AH=0Eh
}

// INT 21h AX=4400h on handle 0: its device information word, or 0 when the
// request failed.
static uint16_t DosDeviceInformation();
#pragma aux DosDeviceInformation = \
    "mov ax, 4400h" \
    "xor bx, bx" \
    "int 21h" \
    "cmc" \
    "sbb ax, ax" \
    "and ax, dx" \
    __value [__ax] \
    __modify __exact [__ax __bx __dx];

// INT 21h AX=4406h on handle 0 (input status): AL = FFh for a file not at
// its end or a device that has a byte; 0 here too when the request failed.
static uint8_t DosInputStatus();
#pragma aux DosInputStatus = \
    "mov ax, 4406h" \
    "xor bx, bx" \
    "int 21h" \
    "cmc" \
    "sbb ah, ah" \
    "and al, ah" \
    __value [__al] \
    __modify __exact [__ax __bx __dx];

// True when handle 0 is the console input device.
static bool StdInIsConsole()
{
    uint16_t information = DosDeviceInformation();  // INT 21h AX=4400h, BX=0
    const uint16_t kIsDevice = 0x80;
    const uint16_t kIsConsoleInput = 0x01;
    return (information & kIsDevice) && (information & kIsConsoleInput);
}

// True when a read of handle 0 would not wait.
static bool StdInReady()
{
    return DosInputStatus() == 0xFF;  // INT 21h AX=4406h, BX=0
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
