// DOS file requests on POSIX files in the current directory: one system
// call per request (plus a status look where DOS refuses read-only files,
// and the cut of a file that is created over an existing one).
#include "platform/dos_files.h"
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/host/scratch_files.h"
#include "platform/host/terminal.h"

namespace {

const uint16_t kFileNotFound = 2;
const uint16_t kPathNotFound = 3;
const uint16_t kTooManyOpenFiles = 4;
const uint16_t kAccessDenied = 5;
const uint16_t kInvalidHandle = 6;
const uint16_t kInvalidFunction = 1;
const uint16_t kSeekError = 25;

const mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

uint16_t DosErrorOf(int error)
{
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case EINVAL: return kInvalidFunction;
    default: return kAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ELOOP, EIO, ...
    }
}

// A missing name is "file not found" when its directory exists, otherwise
// "path not found", as DOS tells them apart.
uint16_t NameErrorOf(const char* name, int error)
{
    if (error != ENOENT) return DosErrorOf(error);
    const char* slash = strrchr(name, '/');
    if (slash == nullptr) return kFileNotFound;
    char directory[4096];
    size_t length = (size_t)(slash - name);
    if (length == 0) return kFileNotFound;  // in the root directory
    if (length >= sizeof directory) return kPathNotFound;
    memcpy(directory, name, length);
    directory[length] = 0;
    struct stat status;
    return stat(directory, &status) == 0 && S_ISDIR(status.st_mode) ? kFileNotFound : kPathNotFound;
}

// Each request is where Ctrl-C ends the program, and where a screen drawn
// just before (a progress label) reaches the terminal.
void BeginRequest()
{
    CheckForBreak();
    FlushScreenIfChanged();
}

// Handles of the standard streams and the terminal are not the file layer's.
bool NotAFileHandle(FileHandle handle)
{
    return handle <= 2 || handle == TerminalFd();
}

// Only regular files are files to DOS: a FIFO or a device would block or
// act instead of storing bytes.
bool NotARegularFile(const struct stat& status)
{
    return !S_ISREG(status.st_mode);
}

// The descriptor back to blocking requests once it is known to be a file.
bool MakeBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// DOS refuses to write a read-only file, even for a privileged user.
bool WithoutWritePermission(const struct stat& status)
{
    return S_ISREG(status.st_mode) && (status.st_mode & kAnyWriteBit) == 0;
}

// Opens the name for reading and writing, creating the file when it is
// missing; exclusive: only as a new file. *made tells whether this open
// made the file (it is then this request's to remove again). The first try
// follows what the look before found (`existing`), so that one open does
// it; a name that came or went meanwhile takes the other. O_NOFOLLOW, so a
// symbolic link is never followed; O_NONBLOCK, so a FIFO put there
// meanwhile cannot hold the open. Never truncates.
int OpenForCreate(const char* name, bool existing, bool exclusive, bool* made)
{
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool create = exclusive || !existing;
    for (;;) {
        int fd = create ? open(name, flags | O_CREAT | O_EXCL, 0666) : open(name, flags);
        if (fd >= 0) {
            *made = create;
            return fd;
        }
        if (errno == EINTR) continue;
        if (exclusive || errno != (create ? EEXIST : ENOENT)) return -1;
        create = !create;
    }
}

// DOS creates a file with the normal attribute: never read-only. The umask
// still takes what it takes from others, but a mask that takes the owner's
// reading or writing (umask 222, 277) is not let make the new file
// read-only: it would fail this very request, and be left in the way of
// every later one. The mode is set only when the new file lacks them (its
// status in *status): some file systems, FAT among them, ignore the umask
// and refuse an fchmod, as may a folder whose default ACL gave the mode.
bool GiveNormalAttribute(int fd, struct stat* status)
{
    const mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
    if ((status->st_mode & kOwnerReadWrite) == kOwnerReadWrite) return true;
    mode_t mode = (status->st_mode & 07777) | kOwnerReadWrite;
    if (fchmod(fd, mode) != 0) return false;
    status->st_mode = (status->st_mode & ~(mode_t)07777) | mode;
    return true;
}

// A create that fails after it made the file takes it away again, when the
// name still holds that file (or, if the file's own status cannot be had,
// an empty regular file with one name, as it made).
void RemoveMadeFile(const char* name, int fd)
{
    struct stat made, named;
    bool known = fstat(fd, &made) == 0;
    if (lstat(name, &named) != 0) return;
    bool same = known ? named.st_dev == made.st_dev && named.st_ino == made.st_ino
                      : S_ISREG(named.st_mode) && named.st_size == 0 && named.st_nlink == 1;
    if (same) unlink(name);
}

// A file that has other names (a hard link put at this one) is not this
// name's to cut: its data stay with the other names.
bool HasOtherNames(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_nlink > 1;
}

// fsync(2), again after a signal. EINVAL is a file system that has no such
// request (as a DOS before 3.3 has no AH=68h): nothing to wait for. Any
// other error (EIO, ENOSPC, EDQUOT) is a write that did not reach the disk.
uint16_t Sync(int fd)
{
    for (;;) {
        if (fsync(fd) == 0 || errno == EINVAL) return 0;
        if (errno != EINTR) return DosErrorOf(errno);
    }
}

}  // namespace

uint16_t DosCreateFile(const char* name, FileHandle* handle)
{
    BeginRequest();
    struct stat status;
    bool replaced = false;  // the name was taken from a file with other names
    bool existing = lstat(name, &status) == 0;
    if (existing) {
        if (WithoutWritePermission(status) || NotARegularFile(status)) return kAccessDenied;
        if (HasOtherNames(status)) {
            if (unlink(name) != 0) return NameErrorOf(name, errno);
            replaced = true;
        }
    }
    NoteFileCreated(name);
    // INT 21h AH=3Ch. The file is cut (ftruncate) only once it is known to
    // have no other name, also one linked there after the look above.
    bool made = false;
    int fd = OpenForCreate(name, existing, replaced, &made);
    if (fd >= 0 && !made && fstat(fd, &status) == 0 && HasOtherNames(status)) {
        close(fd);
        fd = unlink(name) == 0 ? OpenForCreate(name, false, true, &made) : -1;
    }
    if (fd < 0) {
        uint16_t error = errno == EEXIST ? kAccessDenied : NameErrorOf(name, errno);
        ForgetCreatedFile(name);
        return error;
    }
    if (fstat(fd, &status) != 0 || (made && !GiveNormalAttribute(fd, &status)) || NotARegularFile(status) ||
        WithoutWritePermission(status) || HasOtherNames(status) || ftruncate(fd, 0) != 0 || !MakeBlocking(fd) ||
        fd > 0xFFFF) {
        // Nothing of a failed create stays: no empty file under the name.
        if (made) RemoveMadeFile(name, fd);
        close(fd);
        ForgetCreatedFile(name);
        return fd > 0xFFFF ? kTooManyOpenFiles : kAccessDenied;
    }
    *handle = (FileHandle)fd;
    return 0;
}

uint16_t DosOpenFile(const char* name, uint8_t accessMode, FileHandle* handle)
{
    BeginRequest();
    bool forWriting = accessMode != kOpenForReading;
    for (;;) {
        // INT 21h AH=3Dh: AL=0 read access, AL=2 read and write access;
        // O_NONBLOCK, so that a FIFO or a device is refused instead of
        // holding the open.
        int fd = open(name, (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0) return NameErrorOf(name, errno);
        struct stat status;
        if (fstat(fd, &status) != 0 || (forWriting && WithoutWritePermission(status)) || NotARegularFile(status) ||
            !MakeBlocking(fd) || fd > 0xFFFF) {
            close(fd);
            return fd > 0xFFFF ? kTooManyOpenFiles : kAccessDenied;
        }
        *handle = (FileHandle)fd;
        return 0;
    }
}

uint16_t DosReadFile(FileHandle handle, void* buffer, uint16_t count, uint16_t* transferred)
{
    BeginRequest();
    if (NotAFileHandle(handle)) return kInvalidHandle;
    *transferred = 0;
    for (;;) {
        // INT 21h AH=3Fh
        ssize_t n = read(handle, buffer, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return DosErrorOf(errno);
        *transferred = (uint16_t)n;
        return 0;
    }
}

uint16_t DosWriteFile(FileHandle handle, const void* buffer, uint16_t count, uint16_t* transferred)
{
    BeginRequest();
    if (NotAFileHandle(handle)) return kInvalidHandle;
    *transferred = 0;
    if (count == 0) {
        // INT 21h AH=40h with CX=0 cuts the file at the current position.
        off_t position = lseek(handle, 0, SEEK_CUR);
        if (position < 0) return DosErrorOf(errno);
        if (ftruncate(handle, position) != 0) return DosErrorOf(errno);
        return 0;
    }
    for (;;) {
        // INT 21h AH=40h
        ssize_t n = write(handle, buffer, count);
        if (n < 0 && errno == EINTR) continue;
        // A full disk takes less than asked: success with the smaller count.
        if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) return 0;
        if (n < 0) return DosErrorOf(errno);
        *transferred = (uint16_t)n;
        return 0;
    }
}

uint16_t DosSeekFile(FileHandle handle, uint8_t origin, int32_t offset, uint32_t* position)
{
    BeginRequest();
    if (NotAFileHandle(handle)) return kInvalidHandle;
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin > 2) return kInvalidFunction;
    // INT 21h AH=42h
    off_t result = lseek(handle, offset, kWhence[origin]);
    if (result < 0) return DosErrorOf(errno);
    // DOS positions are 32 bits: a larger file must not pass for a small one.
    if ((uint64_t)result > 0xFFFFFFFFu) return kSeekError;
    *position = (uint32_t)result;
    return 0;
}

uint16_t DosCommitFile(FileHandle handle)
{
    BeginRequest();
    if (NotAFileHandle(handle)) return kInvalidHandle;
    return Sync(handle);  // INT 21h AH=68h
}

uint16_t DosCommitDirectory()
{
    BeginRequest();
    // INT 21h AH=0Dh: here the current directory, where the files are named.
    int fd;
    do fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return DosErrorOf(errno);
    uint16_t status = Sync(fd);
    close(fd);
    return status;
}

uint16_t DosCloseFile(FileHandle handle)
{
    BeginRequest();
    if (NotAFileHandle(handle)) return kInvalidHandle;
    // INT 21h AH=3Eh. Not retried on EINTR: Linux has closed the descriptor.
    if (close(handle) != 0 && errno != EINTR) return DosErrorOf(errno);
    return 0;
}

uint16_t DosDeleteFile(const char* name)
{
    BeginRequest();
    struct stat status;
    // A missing file is "not found" also on a read-only drive, where
    // unlink(2) would answer EROFS first.
    if (lstat(name, &status) != 0) return NameErrorOf(name, errno);
    if (WithoutWritePermission(status) || S_ISDIR(status.st_mode)) return kAccessDenied;
    // INT 21h AH=41h: a name, whatever it is, as DOS deletes by name
    if (unlink(name) != 0) return NameErrorOf(name, errno);
    ForgetCreatedFile(name);
    return 0;
}

// INT 21h AH=56h never replaces a file: renameat2 with RENAME_NOREPLACE, or
// where the file system lacks it, a new link and the old name's removal.
uint16_t DosRenameFile(const char* from, const char* to)
{
    BeginRequest();
    struct stat status;
    if (lstat(from, &status) != 0) return NameErrorOf(from, errno);
    if (NotARegularFile(status)) return kAccessDenied;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? kAccessDenied : NameErrorOf(to, errno);
        if (link(from, to) != 0) return errno == EEXIST ? kAccessDenied : NameErrorOf(to, errno);
        if (unlink(from) != 0) {
            int error = errno;
            unlink(to);
            return DosErrorOf(error);
        }
    }
    ForgetCreatedFile(from);  // renamed away: the name is no longer ours to remove
    return 0;
}

// What DOS does in two requests, Linux does in one: rename(2) puts the new
// file in place of the old one atomically, so *targetDeleted stays false on
// a failure. The checks are DOS's: a read-only file, or anything but a
// regular file, is not replaced, although rename(2) would replace it.
uint16_t DosReplaceFile(const char* from, const char* to, bool* targetDeleted)
{
    BeginRequest();
    *targetDeleted = false;
    struct stat status;
    if (lstat(from, &status) != 0) return NameErrorOf(from, errno);
    if (NotARegularFile(status)) return kAccessDenied;
    if (lstat(to, &status) == 0 && (WithoutWritePermission(status) || NotARegularFile(status)))
        return kAccessDenied;
    if (rename(from, to) != 0) return NameErrorOf(to, errno);
    *targetDeleted = true;
    ForgetCreatedFile(from);
    return 0;
}
