// Program arguments and process end on Linux.
#include "platform/process.h"
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include "platform/host/host.h"
#include "platform/host/host_streams.h"
#include "platform/host/terminal.h"

static const char* firstArgument = nullptr;

bool StartHost(int argc, char** argv)
{
    firstArgument = argc > 1 ? argv[1] : nullptr;
    // Standard streams that were closed get /dev/null, so that neither the
    // terminal nor a file the program opens takes their numbers. Without
    // /dev/null a descriptor of the root directory holds the number: reads
    // and writes on it fail, which the streams pass over.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) != fd) open("/", O_PATH);
    if (!StartTerminal()) return false;
    StartStandardStreams();
    return true;
}

bool GetFirstArgument(uint8_t* argument)
{
    size_t length = firstArgument == nullptr ? 0 : strlen(firstArgument);
    bool whole = length <= 255;
    if (!whole) length = 255;
    argument[0] = (uint8_t)length;
    if (length > 0) memcpy(argument + 1, firstArgument, length);
    return whole;
}

void ExitProcess(uint8_t exitCode)
{
    RestoreTerminal();  // the final screen, the cursor, the saved modes
    exit(exitCode);
}
