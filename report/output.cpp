#include "report/output.h"
#include <errno.h>
#include <fcntl.h>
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

// Writes all of the bytes; 0, or the errno of the write that failed.
int WriteDescriptor(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        bytes += done;
        count -= (size_t)done;
    }
    return 0;
}

// A reader of standard output that has gone, with SIGPIPE ignored (or
// blocked) by whoever started the program: end as it would have ended it.
void EndAsPipeWriter()
{
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
}

// The text SpillTo named and where it goes.
std::string* spillText = nullptr;
int spillFd = -1;
int spillError = 0;

void WriteSpill()
{
    if (spillError == 0) spillError = WriteDescriptor(spillFd, spillText->data(), spillText->size());
    if (spillError == EPIPE && spillFd == STDOUT_FILENO) EndAsPipeWriter();
    spillText->clear();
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

OutputFile::~OutputFile()
{
    if (fd >= 0) close(fd);
}

int OutputFile::Open(const std::string& path)
{
    target = path;
    if (!FollowLinks(&target)) return errno;
    struct stat info;
    bool exists = lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        direct = true;
        fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return fd < 0 ? errno : 0;
    }
    fd = guard.Make(target + ".XXXXXX");
    if (fd < 0) return errno;
    // mkstemp makes the file 0600; a report gets what a new file would, or
    // the mode of the one it replaces.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? info.st_mode & 07777 : 0666 & ~mask);
    return 0;
}

int OutputFile::Finish()
{
    int error = direct || fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && error == 0) error = errno;
    fd = -1;
    if (direct || error != 0) return error;
    if (rename(guard.Path(), target.c_str()) != 0) return errno;
    guard.Keep();
    return 0;
}

int WriteOutputFile(const std::string& path, const std::string& text)
{
    OutputFile file;
    int error = file.Open(path);
    if (error == 0) error = WriteDescriptor(file.Descriptor(), text.data(), text.size());
    return error != 0 ? error : file.Finish();
}

int WriteStandardOutput(const std::string& text)
{
    int error = WriteDescriptor(STDOUT_FILENO, text.data(), text.size());
    if (error == EPIPE) EndAsPipeWriter();
    return error;
}

void SpillTo(std::string* text, int fd)
{
    spillText = text;
    spillFd = fd;
    spillError = 0;
}

void SpillText(std::string* text)
{
    if (text == spillText && text->size() >= kSpillBytes) WriteSpill();
}

int EndSpill()
{
    if (spillText == nullptr) return 0;
    WriteSpill();
    spillText = nullptr;
    return spillError;
}
