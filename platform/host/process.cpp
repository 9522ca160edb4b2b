// Program arguments and process end on Linux.
#include "platform/process.h"
#include <stdlib.h>
#include <string.h>
#include "platform/host/host.h"
#include "platform/host/host_streams.h"
#include "platform/host/terminal.h"

static const char* firstArgument = nullptr;

bool StartHost(int argc, char** argv)
{
    firstArgument = argc > 1 ? argv[1] : nullptr;
    if (!StartTerminal()) return false;
    StartStandardStreams();
    return true;
}

void GetFirstArgument(uint8_t* argument)
{
    size_t length = firstArgument == nullptr ? 0 : strlen(firstArgument);
    if (length > 255) length = 255;
    argument[0] = (uint8_t)length;
    if (length > 0) memcpy(argument + 1, firstArgument, length);
}

void ExitProcess(uint8_t exitCode)
{
    RestoreTerminal();  // the final screen, the cursor, the saved modes
    exit(exitCode);
}
