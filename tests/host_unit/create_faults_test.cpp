// What the Linux file layer leaves when a system call fails inside a DOS
// request, and what the umask may do to a file it creates. The calls that
// follow the open of a create (fstat, fchmod, ftruncate, fcntl), fsync and
// open itself are wrapped at link time (-Wl,--wrap, see CMakeLists.txt): a test arms one
// of them to fail once, every other call goes through.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <string>
#include "platform/dos_files.h"
#include "tests/host_unit/scratch_directory.h"

namespace {

enum class Call { kNone, kFstat, kFchmod, kFtruncate, kFcntl, kFsync, kOpen };

struct ArmedFault {
    Call call = Call::kNone;
    int countdown = 0;  // the n-th call from now fails (1 = the next)
    int error = EIO;
};
ArmedFault armed;
int fsyncCalls = 0;
int lastFsyncFd = -1;
struct stat lastFsyncStatus;

bool Hit(Call call)
{
    if (armed.call != call || --armed.countdown != 0) return false;
    armed.call = Call::kNone;
    errno = armed.error;
    return true;
}

}  // namespace

extern "C" {
int __real_fstat(int fd, struct stat* status);
int __real_fchmod(int fd, mode_t mode);
int __real_ftruncate(int fd, off_t length);
int __real_fcntl(int fd, int command, ...);
int __real_fsync(int fd);
int __real_open(const char* path, int flags, ...);

int __wrap_fstat(int fd, struct stat* status) { return Hit(Call::kFstat) ? -1 : __real_fstat(fd, status); }
int __wrap_fchmod(int fd, mode_t mode) { return Hit(Call::kFchmod) ? -1 : __real_fchmod(fd, mode); }
int __wrap_ftruncate(int fd, off_t length) { return Hit(Call::kFtruncate) ? -1 : __real_ftruncate(fd, length); }
int __wrap_fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    long argument = va_arg(arguments, long);  // the layer passes an int or nothing
    va_end(arguments);
    return Hit(Call::kFcntl) ? -1 : __real_fcntl(fd, command, argument);
}
int __wrap_open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(arguments, int) : 0;
    va_end(arguments);
    return Hit(Call::kOpen) ? -1 : __real_open(path, flags, mode);
}
int __wrap_fsync(int fd)
{
    ++fsyncCalls;
    lastFsyncFd = fd;
    __real_fstat(fd, &lastFsyncStatus);
    return Hit(Call::kFsync) ? -1 : __real_fsync(fd);
}
}

namespace {

class CreateFaults : public InScratchDirectory {
protected:
    void SetUp() override
    {
        InScratchDirectory::SetUp();
        armed = ArmedFault();
        savedMask = umask(022);
    }
    void TearDown() override
    {
        armed = ArmedFault();
        umask(savedMask);
        InScratchDirectory::TearDown();
    }
    mode_t savedMask = 022;
};

bool Exists(const char* name)
{
    struct stat status;
    return lstat(name, &status) == 0;
}

// "umask 022": the mask in octal, as the shell prints it.
std::string UmaskText(mode_t mask)
{
    return "umask " + std::to_string(mask >> 6) + std::to_string((mask >> 3) & 7) + std::to_string(mask & 7);
}

// Each call after the open failing in turn: the create fails, and the file
// it made is gone; a file that was there before is not its to remove.
TEST_F(CreateFaults, ACreateThatFailsAfterTheOpenRemovesTheFileItMade)
{
    struct Case {
        const char* what;
        Call call;
        int occurrence;
        mode_t mask;         // fchmod is called only when the umask takes the owner's rights
        bool fileBefore;
    } cases[] = {
        {"fstat of the new file", Call::kFstat, 1, 022, false},
        {"ftruncate of the new file", Call::kFtruncate, 1, 022, false},
        {"fcntl F_GETFL", Call::kFcntl, 1, 022, false},
        {"fcntl F_SETFL", Call::kFcntl, 2, 022, false},
        {"fchmod under umask 222", Call::kFchmod, 1, 0222, false},
        {"fstat of a file that was there", Call::kFstat, 2, 022, true},
        {"ftruncate of a file that was there", Call::kFtruncate, 1, 022, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"testrwd.tmp", "results.tmp"}) {
            if (c.fileBefore) WriteBytes(name, "before");
            umask(c.mask);
            armed = ArmedFault{c.call, c.occurrence, EIO};
            FileHandle handle = 0;
            EXPECT_EQ(DosCreateFile(name, &handle), 5) << name;
            umask(022);
            EXPECT_EQ(armed.call, Call::kNone) << name << ": the fault was met";
            EXPECT_EQ(Exists(name), c.fileBefore) << name;
            if (c.fileBefore) {
                EXPECT_EQ(ReadBytes(name), "before") << name;
            }
            unlink(name);
        }
    }
}

// Under any umask a file the layer creates is the program's own: created,
// written, closed and deleted as the write check does it, and a file it
// leaves (the results file, renamed into place) is never read-only. The
// umask still takes the group's and others' rights.
TEST_F(CreateFaults, TheUmaskNeverMakesANewFileReadOnly)
{
    struct Case {
        mode_t mask;
        mode_t mode;  // of the file left
    } cases[] = {{0000, 0666}, {0022, 0644}, {0222, 0644}, {0277, 0600}, {0777, 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(UmaskText(c.mask));
        umask(c.mask);
        FileHandle handle = 0;
        ASSERT_EQ(DosCreateFile("testrwd.tmp", &handle), 0);
        uint16_t written = 0;
        EXPECT_EQ(DosWriteFile(handle, "POKUS!", 6, &written), 0);
        EXPECT_EQ(written, 6);
        EXPECT_EQ(DosCloseFile(handle), 0);
        EXPECT_EQ(DosDeleteFile("testrwd.tmp"), 0);
        EXPECT_FALSE(Exists("testrwd.tmp"));

        ASSERT_EQ(DosCreateFile("results.tmp", &handle), 0);
        EXPECT_EQ(DosCloseFile(handle), 0);
        EXPECT_EQ(DosRenameFile("results.tmp", "0V7_482_.0AE"), 0);
        struct stat status;
        ASSERT_EQ(stat("0V7_482_.0AE", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        // A later create over it (a replace's scratch file, a second run) works.
        FileHandle again = 0;
        EXPECT_EQ(DosOpenFile("0V7_482_.0AE", kOpenForReadingAndWriting, &again), 0);
        EXPECT_EQ(DosCloseFile(again), 0);
        umask(022);
        unlink("0V7_482_.0AE");
    }
}

// A new file that has its owner's rights already is left as it is: where
// the umask does not set the mode (FAT, which then refuses the fchmod; a
// folder with a default ACL, as here) a umask of 222 or 277 still lets the
// create work. The fchmod armed to fail shows it is never called.
TEST_F(CreateFaults, ANewFileWithItsOwnersRightsNeedsNoModeChange)
{
    struct {
        uint32_t version;
        struct {
            uint16_t tag, perm;
            uint32_t id;
        } __attribute__((packed)) entries[3];
    } __attribute__((packed)) acl = {2, {{0x01, 6, 0xFFFFFFFFu}, {0x04, 6, 0xFFFFFFFFu}, {0x20, 4, 0xFFFFFFFFu}}};
    if (setxattr(".", "system.posix_acl_default", &acl, sizeof acl, 0) != 0)
        GTEST_SKIP() << "no default ACL here: " << strerror(errno);
    for (mode_t mask : {(mode_t)0222, (mode_t)0277}) {
        SCOPED_TRACE(UmaskText(mask));
        umask(mask);
        armed = ArmedFault{Call::kFchmod, 1, EPERM};
        FileHandle handle = 0;
        EXPECT_EQ(DosCreateFile("testrwd.tmp", &handle), 0);
        EXPECT_EQ(armed.call, Call::kFchmod) << "the mode was changed";
        armed = ArmedFault();
        umask(022);
        EXPECT_EQ(DosCloseFile(handle), 0);
        struct stat status;
        ASSERT_EQ(stat("testrwd.tmp", &status), 0);
        EXPECT_EQ(status.st_mode & 0600, 0600u);
        EXPECT_EQ(DosDeleteFile("testrwd.tmp"), 0);
    }
}

// A commit is fsync(2) of the file, a directory commit that of the current
// directory; a failed fsync fails the request (the save then fails), only
// a file system without the call (EINVAL) has nothing to wait for.
TEST_F(CreateFaults, CommitsSyncTheFileAndTheCurrentDirectory)
{
    FileHandle handle = 0;
    ASSERT_EQ(DosCreateFile("results.tmp", &handle), 0);
    struct stat file;
    ASSERT_EQ(__real_fstat(handle, &file), 0);
    fsyncCalls = 0;
    EXPECT_EQ(DosCommitFile(handle), 0);
    EXPECT_EQ(fsyncCalls, 1);
    EXPECT_EQ(lastFsyncFd, (int)handle);

    struct stat here;
    ASSERT_EQ(stat(".", &here), 0);
    EXPECT_EQ(DosCommitDirectory(), 0);
    EXPECT_EQ(fsyncCalls, 2);
    EXPECT_TRUE(S_ISDIR(lastFsyncStatus.st_mode));
    EXPECT_EQ(lastFsyncStatus.st_ino, here.st_ino) << "the current directory";
    EXPECT_EQ(fcntl(lastFsyncFd, F_GETFD), -1) << "its descriptor is closed again";

    struct Case {
        int error;
        uint16_t status;
    } cases[] = {{EIO, 5}, {ENOSPC, 5}, {EDQUOT, 5}, {EINVAL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        armed = ArmedFault{Call::kFsync, 1, c.error};
        EXPECT_EQ(DosCommitFile(handle), c.status);
        armed = ArmedFault{Call::kFsync, 1, c.error};
        EXPECT_EQ(DosCommitDirectory(), c.status);
    }
    armed = ArmedFault{Call::kFsync, 1, EINTR};
    EXPECT_EQ(DosCommitFile(handle), 0) << "a signal: tried again";
    // The directory's open, before its fsync: a signal is tried again too,
    // another error fails the request.
    for (const Case& c : {Case{EINTR, 0}, Case{EACCES, 5}}) {
        SCOPED_TRACE(c.error);
        fsyncCalls = 0;
        armed = ArmedFault{Call::kOpen, 1, c.error};
        EXPECT_EQ(DosCommitDirectory(), c.status);
        EXPECT_EQ(armed.call, Call::kNone) << "the open met the fault";
        EXPECT_EQ(fsyncCalls, c.status == 0 ? 1 : 0);
    }
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(DosCommitFile(handle), 6) << "a handle that is not open";
}

}  // namespace
