// Where the report goes: standard output, or the file of -o, which an
// earlier report keeps until a whole new one is in its place.
#pragma once
#include <signal.h>
#include <string>

// A scratch file that SIGINT, SIGTERM or SIGHUP remove while it exists, from
// Make until Keep or the guard's end, which removes it too; one at a time.
// An end signal the program was started with ignored (nohup) stays ignored.
class ScratchGuard {
public:
    ScratchGuard();
    ~ScratchGuard();
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;
    // mkstemp on the template (ending in XXXXXX); the descriptor, or -1
    // (errno) on failure.
    int Make(const std::string& pattern);
    // The name Make gave the file.
    const char* Path() const;
    // The scratch file was renamed into place: neither a signal nor the
    // guard's end removes it.
    void Keep();

private:
    static const int kEndSignalCount = 3;
    struct sigaction saved[kEndSignalCount];
};

// Writes text to path; 0, or the errno of what failed. A symbolic link is
// followed to the file it names (the link stays a link); a regular file
// there, or none, is written whole under a name of its own beside it and
// then put in its place by one rename, so that a failed write (a full disk)
// or SIGINT, SIGTERM or SIGHUP meanwhile leaves an earlier report as it was
// and no scratch file; a device, FIFO or socket is written directly.
int WriteOutputFile(const std::string& path, const std::string& text);

// Writes text to standard output; 0, or the errno of what failed. A reader
// that has gone (`korvanek-report lab | head -1`) ends the program quietly,
// by SIGPIPE, as it ends any writer of a pipe, also when SIGPIPE was ignored.
int WriteStandardOutput(const std::string& text);
