// Program arguments from the PSP and the end of the process.
#include "platform/process.h"

// The command tail in the PSP, which is the start of the program's segment
// (korvanek.ld): a length byte at 80h, then the characters.
extern const uint8_t kPspCommandTail[128];

// The command tail holds at most 127 characters, so the argument is always whole.
bool GetFirstArgument(uint8_t* argument)
{
    const uint8_t* tail = kPspCommandTail + 1;
    uint8_t tailLength = kPspCommandTail[0];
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
    // INT 21h AH=4Ch: end with the exit code in AL.
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | exitCode)) : "memory");
    __builtin_unreachable();
}
