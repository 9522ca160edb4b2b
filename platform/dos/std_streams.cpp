// Standard output and standard input through DOS handles 0 and 1.
#include "platform/std_streams.h"

static const uint16_t kStdIn = 0;
static const uint16_t kStdOut = 1;
static const uint8_t kLineMaxBytes = 255;  // DOS line input: 254 characters + CR

// INT 21h AH=40h/3Fh on a handle; the bytes moved, or -1 when CF is set.
static int16_t TransferBytes(uint16_t function, uint16_t handle, const void* buffer, uint16_t count)
{
    uint16_t ax = function;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(count), "d"((uint16_t)(uintptr_t)buffer)
                 : "memory");
    return failed ? -1 : (int16_t)ax;
}

void StdOutWrite(const uint8_t* bytes, uint16_t count)
{
    TransferBytes(0x4000, kStdOut, bytes, count);  // INT 21h AH=40h, BX=1
}

// True when handle 0 is the console input device.
static bool StdInIsConsole()
{
    uint16_t ax = 0x4400;  // INT 21h AX=4400h: device information of handle 0
    uint16_t dx;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=d"(dx), "=@ccc"(failed)
                 : "b"(kStdIn)
                 : "memory");
    const uint16_t kIsDevice = 0x80;
    const uint16_t kIsConsoleInput = 0x01;
    return !failed && (dx & kIsDevice) && (dx & kIsConsoleInput);
}

// A console line as DOS buffered input leaves it: the size asked, the count
// of characters, the characters, CR. CR and LF are handed out after them.
static struct {
    uint8_t maxBytes;
    uint8_t length;
    uint8_t chars[kLineMaxBytes + 1];  // room for the LF after the CR
} consoleLine;
static uint16_t lineBytes;     // characters + CR LF of the line taken last
static uint16_t linePosition;  // the next of them to hand out

int16_t StdInReadByte()
{
    if (linePosition < lineBytes) return consoleLine.chars[linePosition++];
    if (!StdInIsConsole()) {
        uint8_t byte;
        // INT 21h AH=3Fh, BX=0: one byte; 0 bytes is the end of input.
        return TransferBytes(0x3F00, kStdIn, &byte, 1) == 1 ? byte : -1;
    }
    consoleLine.maxBytes = kLineMaxBytes;
    uint16_t ax = 0x0A00;  // INT 21h AH=0Ah: buffered keyboard input into DS:DX
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "d"((uint16_t)(uintptr_t)&consoleLine)
                 : "memory");
    // DOS echoes Enter as a CR only: the LF takes the cursor to the next row.
    static const uint8_t kLineFeed = 10;
    StdOutWrite(&kLineFeed, 1);
    consoleLine.chars[consoleLine.length] = 13;
    consoleLine.chars[consoleLine.length + 1] = 10;
    lineBytes = (uint16_t)(consoleLine.length + 2);
    linePosition = 0;
    return consoleLine.chars[linePosition++];
}
