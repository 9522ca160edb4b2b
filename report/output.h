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

// The -o file while the report is written into it. Open follows a symbolic
// link to the file it names (the link stays a link); a regular file there,
// or none, is written under a name of its own beside it and Finish puts it
// in its place by one rename, so that a failed write (a full disk), a report
// that fails, or SIGINT, SIGTERM or SIGHUP meanwhile leaves an earlier
// report as it was and no scratch file; a device, FIFO or socket is written
// directly.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // 0, or the errno of what failed.
    int Open(const std::string& path);
    // Where the text goes, once opened.
    int Descriptor() const { return fd; }
    // On disk with sync, closed and in place; 0, or the errno of what failed.
    int Finish();

private:
    ScratchGuard guard;
    std::string target;
    int fd = -1;
    bool direct = false;
};

// Writes text to path (as OutputFile does); 0, or the errno of what failed.
int WriteOutputFile(const std::string& path, const std::string& text);

// The formats' text can go out while it is made, so that a report of very
// many machines is never held whole: once SpillTo names a text and a
// descriptor, SpillText(text), which the formats call at each row's end,
// writes what the text holds when it has grown past kSpillBytes and empties
// it. Any other text (a test's) just grows. EndSpill writes the rest and
// ends; 0, or the errno of the first write that failed (after which nothing
// more is written). On standard output a reader that has gone ends the
// program as WriteStandardOutput says.
const size_t kSpillBytes = 1 << 20;
void SpillTo(std::string* text, int fd);
void SpillText(std::string* text);
int EndSpill();

// Writes text to standard output; 0, or the errno of what failed. A reader
// that has gone (`korvanek-report lab | head -1`) ends the program quietly,
// by SIGPIPE, as it ends any writer of a pipe, also when SIGPIPE was ignored.
int WriteStandardOutput(const std::string& text);
