#include "report/output.h"
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(sizeof kEndSignals / sizeof kEndSignals[0] == 3, "ScratchGuard saves one action per end signal");

// The scratch file while it exists, for the handler.
char scratchPath[PATH_MAX + 8];
volatile sig_atomic_t scratchMade = 0;

void RemoveScratchAndEnd(int signalNumber)
{
    if (scratchMade) unlink(scratchPath);
    // Blocked in its own handler: the default action comes on the return.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

bool WriteAll(FILE* file, const std::string& text)
{
    return fwrite(text.data(), 1, text.size(), file) == text.size() && fflush(file) == 0;
}

// Writes text, on disk with sync, and closes the file; 0, or the errno of
// what failed first.
int WriteAndClose(FILE* file, const std::string& text, bool sync)
{
    bool written = WriteAll(file, text) && (!sync || fsync(fileno(file)) == 0);
    int error = errno;
    if (fclose(file) != 0 && written) return errno;
    return written ? 0 : error;
}

// Follows the symbolic links that path is, to the file they name (which
// need not exist). False, with errno, when that cannot be read or loops.
bool FollowLinks(std::string* path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path->c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char target[PATH_MAX];
        ssize_t length = readlink(path->c_str(), target, sizeof target);
        if (length < 0) return false;
        if ((size_t)length == sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(target, (size_t)length);
        // A relative target starts from the link's own folder.
        size_t slash = path->rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = path->substr(0, slash + 1) + next;
        *path = next;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

ScratchGuard::ScratchGuard()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = RemoveScratchAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kEndSignals) sigaddset(&action.sa_mask, signalNumber);
    for (int i = 0; i < kEndSignalCount; ++i) {
        sigaction(kEndSignals[i], nullptr, &saved[i]);
        if (saved[i].sa_handler != SIG_IGN) sigaction(kEndSignals[i], &action, nullptr);
    }
}

ScratchGuard::~ScratchGuard()
{
    if (scratchMade) unlink(scratchPath);
    scratchMade = 0;
    for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &saved[i], nullptr);
}

// No end signal comes between the file's making and the handler knowing of it.
int ScratchGuard::Make(const std::string& pattern)
{
    if (pattern.size() >= sizeof scratchPath) {
        errno = ENAMETOOLONG;
        return -1;
    }
    sigset_t ends, before;
    sigemptyset(&ends);
    for (int signalNumber : kEndSignals) sigaddset(&ends, signalNumber);
    sigprocmask(SIG_BLOCK, &ends, &before);
    memcpy(scratchPath, pattern.c_str(), pattern.size() + 1);
    int fd = mkstemp(scratchPath);
    int error = errno;
    if (fd >= 0) scratchMade = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

const char* ScratchGuard::Path() const
{
    return scratchPath;
}

void ScratchGuard::Keep()
{
    scratchMade = 0;
}

int WriteOutputFile(const std::string& path, const std::string& text)
{
    std::string target = path;
    if (!FollowLinks(&target)) return errno;
    struct stat info;
    bool exists = lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        FILE* file = fopen(target.c_str(), "wb");
        return file == nullptr ? errno : WriteAndClose(file, text, false);
    }
    ScratchGuard guard;
    int fd = guard.Make(target + ".XXXXXX");
    if (fd < 0) return errno;
    // mkstemp makes the file 0600; a report gets what a new file would, or
    // the mode of the one it replaces.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? info.st_mode & 07777 : 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    int error = 0;
    if (file == nullptr) {
        error = errno;
        close(fd);
    } else {
        error = WriteAndClose(file, text, true);
    }
    if (error == 0 && rename(guard.Path(), target.c_str()) != 0) error = errno;
    if (error == 0) guard.Keep();
    return error;
}

int WriteStandardOutput(const std::string& text)
{
    if (WriteAll(stdout, text)) return 0;
    int error = errno;
    if (error == EPIPE) {
        // SIGPIPE ignored (or blocked) by whoever started the program: end as
        // it would have ended it.
        signal(SIGPIPE, SIG_DFL);
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
        raise(SIGPIPE);
    }
    return error;
}
