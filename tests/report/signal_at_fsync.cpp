// Preloaded into korvanek-report: at its fsync, the moment the -o file is
// written whole under its scratch name and not yet renamed into place, the
// process gets the signal whose number KORVANEK_SIGNAL_AT_FSYNC holds, as
// from a user pressing Ctrl-C or a system shutting down just then.
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    if (const char* number = getenv("KORVANEK_SIGNAL_AT_FSYNC")) kill(getpid(), atoi(number));
    return (int)syscall(SYS_fsync, fd);
}
