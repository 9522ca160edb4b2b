// Program arguments from the PSP and the end of the process.
#include "platform/process.h"
#include "platform/dos/bios_dos_calls.h"
#include "platform/dos/start_up.h"

static const uint16_t kCommandTailOffset = 0x80;  // length byte, then the characters

// The command tail holds at most 127 characters, so the argument is always whole.
bool GetFirstArgument(uint8_t* argument)
{
    const uint8_t __far* commandTail =
        (const uint8_t __far*)((uint32_t)pspSegment << 16 | kCommandTailOffset);
    const uint8_t __far* tail = commandTail + 1;
    uint8_t tailLength = commandTail[0];
    if (tailLength > 127) tailLength = 127;
    uint8_t i = 0;
    // Codes 0 to 32 separate arguments; quotation marks mean nothing.
    while (i < tailLength && tail[i] <= 32) ++i;
    uint8_t length = 0;
    while (i < tailLength && tail[i] > 32) argument[1 + length++] = tail[i++];
    argument[0] = length;
    return true;
}

void ExitProcess(uint8_t exitCode)
{
    DosExit(exitCode);
}
