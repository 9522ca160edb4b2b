// Preloaded into korvanek-report: at its fsync, the moment the -o file is
// written whole under its scratch name and not yet renamed into place, the
// process gets the signal whose number KORVANEK_SIGNAL_AT_FSYNC holds, as
// from a user pressing Ctrl-C or a system shutting down just then. With
// KORVANEK_SIGNAL_AT_FOPEN_OF set, the signal comes instead at the fopen of
// a name holding that text (the spreadsheet library writing its scratch
// file).
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void SignalIf(bool now)
{
    const char* number = getenv("KORVANEK_SIGNAL_AT_FSYNC");
    if (now && number != nullptr) kill(getpid(), atoi(number));
}

bool NamedForSignal(const char* name)
{
    const char* part = getenv("KORVANEK_SIGNAL_AT_FOPEN_OF");
    return part != nullptr && name != nullptr && strstr(name, part) != nullptr;
}

}  // namespace

extern "C" int fsync(int fd)
{
    SignalIf(getenv("KORVANEK_SIGNAL_AT_FOPEN_OF") == nullptr);
    return (int)syscall(SYS_fsync, fd);
}

extern "C" FILE* fopen(const char* name, const char* mode)
{
    SignalIf(NamedForSignal(name));
    static FILE* (*next)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    return next(name, mode);
}

extern "C" FILE* fopen64(const char* name, const char* mode)
{
    SignalIf(NamedForSignal(name));
    static FILE* (*next)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    return next(name, mode);
}
