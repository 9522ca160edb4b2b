// Saving on a real small file system: the Linux program writes its results
// under results.tmp and renames it into place, so that a drive that fills or
// fails while the program waits at a key never costs the file it replaces.
// Each test mounts a tmpfs of 20 MB on its run folder, in a mount namespace
// of this test process (a user namespace of its own when not root, as
// `unshare -Urm` makes one), so nothing outside sees or keeps the mount.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include "state/run_state.h"
#include "tests/host/e2e_helpers.h"

namespace {

const char kScratch[] = "results.tmp";
const char kFiller[] = "filler";
const char kSaveFailure[] = "Vysledky nelze ulozit na disk!";

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return (bool)out;
}

// Once per process: a mount namespace of its own, with no mount shared back.
std::string EnterOwnMountNamespace()
{
    static const std::string error = [] {
        if (unshare(CLONE_NEWNS) != 0) {
            uid_t uid = geteuid();
            gid_t gid = getegid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("neither unshare(CLONE_NEWNS) as root nor a user namespace "
                                   "(unshare -Urm) works: ") +
                       strerror(errno);
            if (!WriteText("/proc/self/setgroups", "deny") ||
                !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return std::string("cannot map this user into the user namespace");
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + strerror(errno);
        return std::string();
    }();
    return error;
}

// Fills the drive to its last byte: what a full disk gives the next write.
void FillDrive(const std::string& folder)
{
    int fd = open((folder + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0) << strerror(errno);
    std::vector<char> chunk(1 << 20, 'F');
    for (size_t size = chunk.size(); size > 0;) {
        if (write(fd, chunk.data(), size) < 0) {
            ASSERT_EQ(errno, ENOSPC) << strerror(errno);
            size /= 2;
        }
    }
    close(fd);
    struct statvfs drive;
    ASSERT_EQ(statvfs(folder.c_str(), &drive), 0);
    ASSERT_EQ(drive.f_bavail, 0u) << "the drive is full";
}

// Fills the drive until `bytesLeft` are free, as another program writing
// there meanwhile would.
void FillDriveLeaving(const std::string& folder, uint64_t bytesLeft)
{
    struct statvfs drive;
    ASSERT_EQ(statvfs(folder.c_str(), &drive), 0);
    uint64_t free = (uint64_t)drive.f_bavail * drive.f_frsize;
    ASSERT_GT(free, bytesLeft);
    int fd = open((folder + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0) << strerror(errno);
    std::vector<char> chunk(1 << 20, 'F');
    for (uint64_t left = free - bytesLeft; left > 0;) {
        ssize_t n = write(fd, chunk.data(), left < chunk.size() ? (size_t)left : chunk.size());
        ASSERT_GT(n, 0) << strerror(errno);
        left -= (uint64_t)n;
    }
    close(fd);
}

// A file bound onto itself is a mount point: rename(2) over it fails (EBUSY)
// although the file looks as writable as before, even to root.
bool PinInPlace(const std::string& path)
{
    return mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

ino_t InodeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SmallDrive : public testing::Test {
public:
    void SetUp() override
    {
        if (std::string(KORVANEK_FAKETIME_LIBRARY).empty()) GTEST_SKIP() << "libfaketime not found (package faketime)";
        // A container without the right to mount (no CAP_SYS_ADMIN, user
        // namespaces barred) cannot give these tests their own small drive.
        std::string error = EnterOwnMountNamespace();
        if (!error.empty()) GTEST_SKIP() << "needs a mount namespace of its own for a 20 MB drive: " << error;
        if (mount("korvanek-test", folder.run.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=20m,mode=0755") != 0) {
            if (errno == EPERM || errno == EACCES)
                GTEST_SKIP() << "may not mount a 20 MB tmpfs on " << folder.run << ": " << strerror(errno);
            FAIL() << "cannot mount a 20 MB tmpfs on " << folder.run << ": " << strerror(errno);
        }
        mounted = true;
        // Frozen at 12:34:56.00, every run on this drive builds the same name.
        options.folder = &folder;
        options.environment = {"FAKETIME=2026-01-01 12:34:56", "FAKETIME_DONT_FAKE_MONOTONIC=1",
                               std::string("LD_PRELOAD=") + KORVANEK_FAKETIME_LIBRARY};
    }

    void TearDown() override
    {
        if (!pinned.empty()) umount2(pinned.c_str(), MNT_DETACH);
        if (mounted) {
            EXPECT_EQ(umount2(folder.run.c_str(), MNT_DETACH), 0) << strerror(errno);
        }
    }

    // A test run with this description: the menu's Enter, the description,
    // then the keys of the further key waits (the question, the message).
    HostRun Run(const std::string& description, const std::vector<std::string>& moreKeys)
    {
        std::string script = "arg /t\nkeys Enter\nkeys \"" + description + "\" Enter\n";
        for (const std::string& keys : moreKeys) script += "keys " + keys + "\n";
        return RunScenarioOnHost(ScenarioFromText(description, script), options);
    }

    // The first run's results file, which the tests then try to replace.
    void SaveFirstFile()
    {
        HostRun first = Run("first", {});
        ASSERT_EQ(first.fault, "");
        ASSERT_EQ(first.transcript.exitCode, 0);
        ASSERT_EQ(first.transcript.files.size(), 1u);
        name = first.transcript.files.begin()->first;
        oldFile = first.transcript.files.begin()->second;
        ASSERT_EQ(oldFile.size(), 806u);
    }

    std::string Path(const std::string& file) const { return folder.run + "/" + file; }

    WorkFolder folder;
    HostRunOptions options;
    bool mounted = false;
    std::string pinned;  // a file bound onto itself, unbound by TearDown
    std::string name;
    std::vector<uint8_t> oldFile;
};

// The run's files without the filler.
std::map<std::string, std::vector<uint8_t>> FilesOf(const HostRun& run)
{
    std::map<std::string, std::vector<uint8_t>> files = run.transcript.files;
    files.erase(kFiller);
    return files;
}

// The save failure: the message on an otherwise blank screen at the last key
// wait, the key read, the screen reset, exit code 2.
void ExpectSaveFailure(const HostRun& run)
{
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 2);
    ASSERT_FALSE(run.transcript.keyWaits.empty());
    const Snapshot& message = run.transcript.keyWaits.back();
    EXPECT_EQ(RowText(message, 12, 40 - (int)strlen(kSaveFailure) / 2, (int)strlen(kSaveFailure)), kSaveFailure)
        << RenderSnapshot(message);
    EXPECT_EQ(SnapshotAttribute(message, 40, 12), 4);
    EXPECT_TRUE(IsBlankMode3Screen(run.transcript.finalScreen)) << RenderSnapshot(run.transcript.finalScreen);
    ExpectNoScratchFiles(run);
    ExpectTerminalUntouched(run);
}

// Answer A, and the drive fails the save at one of its steps: the old file
// stays byte for byte and nothing is left under results.tmp.
TEST_F(SmallDrive, AFailedReplaceKeepsTheOldFile)
{
    SaveFirstFile();
    ASSERT_FALSE(name.empty());
    const size_t kQuestion = 2;
    struct Case {
        const char* what;
        std::function<void(SmallDrive*, pid_t)> atQuestion;
    } cases[] = {
        // The drive then has no room for the file: nothing is written.
        {"the drive fills", [](SmallDrive* t, pid_t) { FillDrive(t->folder.run); }},
        // Room on the drive, but the third section's write stores only part
        // of it and the fourth nothing (EFBIG, as on a full quota).
        {"a write stores less than asked",
         [](SmallDrive*, pid_t program) {
             struct rlimit limit = {300, RLIM_INFINITY};
             ASSERT_EQ(prlimit(program, RLIMIT_FSIZE, &limit, nullptr), 0) << strerror(errno);
         }},
        // The existence test found it writable; rename(2) is then refused.
        {"the old file can no longer be replaced",
         [](SmallDrive* t, pid_t) {
             ASSERT_TRUE(PinInPlace(t->Path(t->name))) << "bind mount: " << strerror(errno);
             t->pinned = t->Path(t->name);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.atKeyWait = [&](size_t wait, pid_t program) {
            if (wait == kQuestion) c.atQuestion(this, program);
        };
        HostRun run = Run("second", {"\"a\"", "\"x\""});
        ASSERT_NO_FATAL_FAILURE(ExpectSaveFailure(run));
        ASSERT_EQ(run.transcript.keyWaits.size(), 4u) << RenderTranscript(run.transcript);
        EXPECT_NE(RowText(run.transcript.keyWaits[kQuestion], 13).find("Ma byt prepsan?   A/N ?"), std::string::npos);
        std::map<std::string, std::vector<uint8_t>> files = FilesOf(run);
        ASSERT_EQ(files.size(), 1u) << "the old file alone";
        EXPECT_TRUE(files[name] == oldFile) << "the old file byte for byte";
        if (!pinned.empty()) umount2(pinned.c_str(), MNT_DETACH);
        pinned.clear();
        unlink(Path(kFiller).c_str());
    }
}

// Files that are never replaced, and drives the file cannot be made on: the
// save fails and leaves every file as it was.
TEST_F(SmallDrive, WhatCannotBeReplacedStays)
{
    SaveFirstFile();
    ASSERT_FALSE(name.empty());
    struct Case {
        const char* what;
        std::function<void(SmallDrive*)> before;  // before the run
        int changeAtWait;                         // and at this key wait
        std::function<void(SmallDrive*)> change;
        size_t keyWaits;                          // menu, description, [question,] message
    } cases[] = {
        {"a read-only results.tmp",
         [](SmallDrive* t) {
             ASSERT_TRUE(WriteText(t->Path(kScratch), "not ours"));
             chmod(t->Path(kScratch).c_str(), 0444);
         },
         -1, nullptr, 4},
        {"the drive turns read-only before the probes", nullptr, 1,
         [](SmallDrive* t) {
             ASSERT_EQ(mount(nullptr, t->folder.run.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                             nullptr),
                       0)
                 << strerror(errno);
         },
         3},
        {"the drive is full before the menu, with no file of that name",
         [](SmallDrive* t) { unlink(t->Path(t->name).c_str()); }, 0,
         [](SmallDrive* t) { FillDrive(t->folder.run); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before(this);
        std::map<std::string, std::vector<uint8_t>> before = FilesIn(folder.run);
        struct stat oldBefore = {};
        lstat(Path(name).c_str(), &oldBefore);
        options.atKeyWait = [&](size_t wait, pid_t) {
            if ((int)wait == c.changeAtWait) c.change(this);
        };
        std::vector<std::string> keys = c.keyWaits == 4 ? std::vector<std::string>{"\"a\"", "\"x\""}
                                                        : std::vector<std::string>{"\"x\""};
        HostRun run = Run("second", keys);
        EXPECT_EQ(run.transcript.exitCode, 2);
        ASSERT_EQ(run.transcript.keyWaits.size(), c.keyWaits) << RenderTranscript(run.transcript);
        ASSERT_NO_FATAL_FAILURE(ExpectSaveFailure(run));
        EXPECT_TRUE(FilesOf(run) == before) << "every file as it was";
        struct stat oldAfter = {};
        lstat(Path(name).c_str(), &oldAfter);
        EXPECT_EQ(oldAfter.st_ino, oldBefore.st_ino);
        EXPECT_EQ(oldAfter.st_mode, oldBefore.st_mode);
        // Back to the first file, writable, on a writable drive.
        mount(nullptr, folder.run.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr);
        unlink(Path(kFiller).c_str());
        unlink(Path(kScratch).c_str());
        chmod(Path(name).c_str(), 0644);
        ASSERT_TRUE(WriteText(Path(name), std::string(oldFile.begin(), oldFile.end())));
    }
}

// A read-only file of that name is kept (rename(2) would replace it) and
// no question is asked: the results go under a name no file has.
TEST_F(SmallDrive, AReadOnlyFileOfThatNameStaysAndTheResultsGoElsewhere)
{
    SaveFirstFile();
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(chmod(Path(name).c_str(), 0444), 0);
    ino_t oldInode = InodeOf(Path(name));
    HostRun run = Run("second", {});
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    EXPECT_EQ(run.transcript.keyWaits.size(), 2u) << "no question";
    std::map<std::string, std::vector<uint8_t>> files = FilesOf(run);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[name] == oldFile) << "the old file byte for byte";
    EXPECT_EQ(InodeOf(Path(name)), oldInode);
    std::string second;
    for (const auto& file : files)
        if (file.first != name) second = file.first;
    EXPECT_EQ(std::string(files[second].begin() + 2, files[second].begin() + 8), "second");
    EXPECT_TRUE(IsSavedNameScreen(run.transcript.finalScreen, second)) << RenderSnapshot(run.transcript.finalScreen);
    ExpectNoScratchFiles(run);
    chmod(Path(name).c_str(), 0644);
}

// The drive fills while the disk probe copies (another program writes there
// after the write check): a pass that could not write its source whole, or
// whose copy met a full disk, saves 0 as its rate; a pass that copied its
// source is measured (the frozen clock gives the largest rates). The run
// goes on, saves, and leaves no scratch file.
TEST_F(SmallDrive, APassThatFillsTheDriveSavesZeroAsItsRate)
{
    const size_t kDescription = 1;
    struct Case {
        const char* what;
        uint64_t bytesLeft;  // at the description prompt
        int32_t byteRate;
        int32_t blockRate;
    } cases[] = {
        {"no room for the byte pass's source", 20 * 1024, 0, 0},
        {"no room for the block pass's source", 3 * 1024 * 1024, 32768, 0},
        {"no room for the block pass's copy", 7 * 1024 * 1024, 32768, 0},
        {"room for both passes", 11 * 1024 * 1024, 32768, 5242880},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.atKeyWait = [&](size_t wait, pid_t) {
            if (wait == kDescription) FillDriveLeaving(folder.run, c.bytesLeft);
        };
        HostRun run = Run("filled", {});
        ASSERT_EQ(run.fault, "");
        EXPECT_EQ(run.transcript.exitCode, 0);
        ExpectNoScratchFiles(run);
        std::map<std::string, std::vector<uint8_t>> files = FilesOf(run);
        EXPECT_EQ(run.transcript.files.count(kFiller), 1u) << "the drive was filled";
        ASSERT_EQ(files.size(), 1u) << "the results file alone";
        const std::vector<uint8_t>& saved = files.begin()->second;
        ASSERT_EQ(saved.size(), 806u);
        EXPECT_EQ((int32_t)LoadU32(&saved[512 + kDiskByteRateOffset]), c.byteRate);
        EXPECT_EQ((int32_t)LoadU32(&saved[512 + kDiskBlockRateOffset]), c.blockRate);
        unlink(Path(kFiller).c_str());
        unlink(Path(files.begin()->first).c_str());
    }
}

// A replace that works puts a new file under the name in one rename: the
// old file's data stay with another name it has, and results.tmp is gone,
// also when a writable one was there before.
TEST_F(SmallDrive, AReplaceRenamesTheNewFileIntoPlace)
{
    SaveFirstFile();
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(link(Path(name).c_str(), Path("keep.lnk").c_str()), 0);
    ASSERT_TRUE(WriteText(Path(kScratch), std::string(3000, 'S')));
    ino_t oldInode = InodeOf(Path(name));
    HostRun run = Run("second", {"\"A\""});
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ASSERT_EQ(run.transcript.keyWaits.size(), 3u);
    std::map<std::string, std::vector<uint8_t>> files = FilesOf(run);
    EXPECT_EQ(files.size(), 2u) << "the results file and the other name, no results.tmp";
    ASSERT_EQ(files[name].size(), 806u);
    EXPECT_EQ(std::string(files[name].begin() + 2, files[name].begin() + 8), "second");
    EXPECT_TRUE(files["keep.lnk"] == oldFile) << "the old data were not rewritten in place";
    EXPECT_NE(InodeOf(Path(name)), oldInode);
    ExpectNoScratchFiles(run);
    EXPECT_TRUE(IsSavedNameScreen(run.transcript.finalScreen, name)) << RenderSnapshot(run.transcript.finalScreen);
}

}  // namespace
