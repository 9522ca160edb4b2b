// The Linux answers to the DOS and BIOS requests, without a terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <string>
#include "state/run_state.h"
#include "platform/cpu_flags.h"
#include "platform/dos_files.h"
#include "platform/drive_space.h"
#include "platform/heap.h"
#include "platform/host/ticks.h"
#include "platform/xms.h"
#include "probes/cpu.h"
#include "tests/host_unit/scratch_directory.h"

namespace {

using FilesInDirectory = InScratchDirectory;

struct OpenCase {
    const char* name;
    std::function<void()> setUp;
    const char* fileName;
    uint16_t openStatus;    // DOS error of AH=3Dh
    uint16_t createStatus;  // DOS error of AH=3Ch
};

const OpenCase kOpenCases[] = {
    {"plain_file", [] { std::ofstream("a.res") << "x"; }, "a.res", 0, 0},
    {"missing_file", [] {}, "none.res", 2, 0},
    {"missing_directory", [] {}, "nodir/a.res", 3, 3},
    {"file_as_directory", [] { std::ofstream("f") << "x"; }, "f/a.res", 3, 3},
    {"directory", [] { mkdir("d", 0755); }, "d", 5, 5},
    {"read_only_file", [] { std::ofstream("r.res") << "x"; chmod("r.res", 0444); }, "r.res", 5, 5},
    {"symbolic_link_to_file", [] { std::ofstream("t") << "keep"; symlink("t", "l"); }, "l", 0, 5},
    {"dangling_link", [] { symlink("nowhere", "l"); }, "l", 2, 5},
    // Not files to DOS, and they would block the open or every read.
    {"fifo", [] { mkfifo("p.tmp", 0666); }, "p.tmp", 5, 5},
    {"link_to_a_device", [] { symlink("/dev/zero", "z.tmp"); }, "z.tmp", 5, 5},
};

class OpenAndCreate : public InScratchDirectory, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenAndCreate, AnswerAsDos)
{
    GetParam().setUp();
    FileHandle handle = 0;
    EXPECT_EQ(DosOpenFile(GetParam().fileName, &handle), GetParam().openStatus);
    if (GetParam().openStatus == 0) {
        EXPECT_EQ(DosCloseFile(handle), 0);
    }
    EXPECT_EQ(DosCreateFile(GetParam().fileName, &handle), GetParam().createStatus);
    if (GetParam().createStatus == 0) {
        EXPECT_EQ(DosCloseFile(handle), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenAndCreate, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Creating over a link must neither follow it nor truncate what it points at.
TEST_F(FilesInDirectory, CreateLeavesTheLinkTargetAlone)
{
    WriteBytes("target", "precious");
    ASSERT_EQ(symlink("target", "link"), 0);
    FileHandle handle;
    EXPECT_EQ(DosCreateFile("link", &handle), 5);
    EXPECT_EQ(ReadBytes("target"), "precious");
}

TEST_F(FilesInDirectory, CreateTruncatesWriteReadSeekDelete)
{
    WriteBytes("f.tmp", "old content");
    FileHandle handle;
    ASSERT_EQ(DosCreateFile("f.tmp", &handle), 0);
    uint16_t transferred = 0;
    EXPECT_EQ(DosWriteFile(handle, "POKUS!", 6, &transferred), 0);
    EXPECT_EQ(transferred, 6);
    uint32_t position = 99;
    EXPECT_EQ(DosSeekFile(handle, 1, 0, &position), 0);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(DosSeekFile(handle, 2, 0, &position), 0);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(DosSeekFile(handle, 0, 2, &position), 0);
    char buffer[8] = {};
    EXPECT_EQ(DosReadFile(handle, buffer, sizeof buffer, &transferred), 0);
    EXPECT_EQ(transferred, 4);
    EXPECT_STREQ(buffer, "KUS!");
    EXPECT_EQ(DosReadFile(handle, buffer, 1, &transferred), 0);
    EXPECT_EQ(transferred, 0) << "at the end a read gives nothing, with success";
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(ReadBytes("f.tmp"), "POKUS!");
    EXPECT_EQ(DosDeleteFile("f.tmp"), 0);
    EXPECT_EQ(DosDeleteFile("f.tmp"), 2);
}

// As DOS: a write of 0 bytes cuts the file at the current position.
// A position past 4 GiB has no DOS form: the seek fails instead of wrapping,
// so a huge file cannot pass for one of 806 bytes.
TEST_F(FilesInDirectory, SeekPast4GigabytesFails)
{
    int fd = open("big.res", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t)0x100000000LL + 806), 0);  // sparse
    close(fd);
    FileHandle handle;
    ASSERT_EQ(DosOpenFile("big.res", &handle), 0);
    uint32_t position = 0;
    EXPECT_NE(DosSeekFile(handle, 2, 0, &position), 0);
    EXPECT_EQ(DosSeekFile(handle, 0, 806, &position), 0);
    EXPECT_EQ(position, 806u);
    EXPECT_EQ(DosCloseFile(handle), 0);
}

TEST_F(FilesInDirectory, WriteOfNothingCutsTheFile)
{
    WriteBytes("f.tmp", "0123456789");
    FileHandle handle;
    ASSERT_EQ(DosOpenFile("f.tmp", &handle), 0);
    uint32_t position;
    ASSERT_EQ(DosSeekFile(handle, 0, 4, &position), 0);
    uint16_t transferred = 7;
    EXPECT_EQ(DosWriteFile(handle, "", 0, &transferred), 0);
    EXPECT_EQ(transferred, 0);
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(ReadBytes("f.tmp"), "0123");
}

TEST_F(FilesInDirectory, DeleteRefusesReadOnlyFilesAndDirectories)
{
    WriteBytes("r.tmp", "x");
    chmod("r.tmp", 0444);
    mkdir("d", 0755);
    EXPECT_EQ(DosDeleteFile("r.tmp"), 5);
    EXPECT_EQ(DosDeleteFile("d"), 5);
    EXPECT_EQ(access("r.tmp", F_OK), 0);
}

// A full disk (here a file-size limit, which the program meets as EFBIG
// with SIGXFSZ ignored) takes less than asked, and then nothing: success with
// the smaller count, as DOS answers.
TEST_F(FilesInDirectory, FullDiskGivesAShortWriteWithSuccess)
{
    FileHandle handle;
    ASSERT_EQ(DosCreateFile("full.tmp", &handle), 0);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    uint16_t first = 99, second = 99;
    uint16_t firstStatus = DosWriteFile(handle, "abc", 3, &first);
    uint16_t secondStatus = DosWriteFile(handle, "abc", 3, &second);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(firstStatus, 0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(secondStatus, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(DosCloseFile(handle), 0);
}

// Renaming never replaces a file (AH=56h); replacing puts the new file in
// place of a writable regular file only. Either way a refused request leaves
// both names as they were.
struct RenameCase {
    const char* name;
    std::function<void()> setUp;  // "new.tmp" holds "new" unless set up otherwise
    bool replace;                 // DosReplaceFile, else DosRenameFile
    uint16_t status;
};

const RenameCase kRenameCases[] = {
    {"rename_to_a_free_name", [] {}, false, 0},
    {"rename_over_a_file", [] { std::ofstream("old.res") << "old"; }, false, 5},
    {"rename_over_a_read_only_file", [] { std::ofstream("old.res") << "old"; chmod("old.res", 0444); }, false, 5},
    {"rename_over_a_directory", [] { mkdir("old.res", 0755); }, false, 5},
    {"rename_over_a_dangling_link", [] { symlink("nowhere", "old.res"); }, false, 5},
    {"rename_of_a_missing_file", [] { unlink("new.tmp"); }, false, 2},
    {"replace_a_file", [] { std::ofstream("old.res") << "old"; }, true, 0},
    {"replace_where_none_is", [] {}, true, 0},
    {"replace_a_read_only_file", [] { std::ofstream("old.res") << "old"; chmod("old.res", 0444); }, true, 5},
    {"replace_a_directory", [] { mkdir("old.res", 0755); }, true, 5},
    {"replace_a_link", [] { std::ofstream("t") << "old"; symlink("t", "old.res"); }, true, 5},
    {"replace_with_a_missing_file", [] { unlink("new.tmp"); std::ofstream("old.res") << "old"; }, true, 2},
};

class RenameAndReplace : public InScratchDirectory, public testing::WithParamInterface<RenameCase> {};

TEST_P(RenameAndReplace, AnswerAsDos)
{
    const RenameCase& c = GetParam();
    WriteBytes("new.tmp", "new");
    c.setUp();
    struct stat before;
    bool oldExisted = lstat("old.res", &before) == 0;
    bool oldIsFile = oldExisted && S_ISREG(before.st_mode);
    std::string oldBytes = oldIsFile ? ReadBytes("old.res") : "";
    bool newExisted = access("new.tmp", F_OK) == 0;
    bool targetDeleted = false;
    uint16_t status = c.replace ? DosReplaceFile("new.tmp", "old.res", &targetDeleted)
                                : DosRenameFile("new.tmp", "old.res");
    EXPECT_EQ(status, c.status);
    if (status == 0) {
        EXPECT_EQ(ReadBytes("old.res"), "new");
        EXPECT_NE(access("new.tmp", F_OK), 0) << "the scratch name is gone";
        return;
    }
    EXPECT_FALSE(targetDeleted) << "one rename(2): nothing is deleted on a failure";
    struct stat after;
    EXPECT_EQ(lstat("old.res", &after) == 0, oldExisted);
    if (oldExisted) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (oldIsFile) {
            EXPECT_EQ(ReadBytes("old.res"), oldBytes);
        }
    }
    EXPECT_EQ(access("new.tmp", F_OK) == 0, newExisted);
    if (newExisted) {
        EXPECT_EQ(ReadBytes("new.tmp"), "new");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RenameAndReplace, testing::ValuesIn(kRenameCases),
                         [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

// The replace is a rename, not a rewrite: the old file's data stay with any
// other name it has, and the results name gets a new file in one step.
TEST_F(FilesInDirectory, ReplaceGivesTheNameANewFile)
{
    WriteBytes("old.res", "old");
    ASSERT_EQ(link("old.res", "other.name"), 0);
    WriteBytes("new.tmp", "new");
    struct stat newFile;
    ASSERT_EQ(stat("new.tmp", &newFile), 0);
    bool targetDeleted = false;
    ASSERT_EQ(DosReplaceFile("new.tmp", "old.res", &targetDeleted), 0);
    EXPECT_TRUE(targetDeleted);
    struct stat placed;
    ASSERT_EQ(stat("old.res", &placed), 0);
    EXPECT_EQ(placed.st_ino, newFile.st_ino);
    EXPECT_EQ(ReadBytes("old.res"), "new");
    EXPECT_EQ(ReadBytes("other.name"), "old");
}

TEST(Files, HandlesThatAreNotOpenFiles)
{
    uint16_t transferred;
    uint8_t byte;
    EXPECT_EQ(DosReadFile(0, &byte, 1, &transferred), 6) << "standard input is no file of the file layer";
    EXPECT_EQ(DosWriteFile(1, "x", 1, &transferred), 6);
    EXPECT_EQ(DosCloseFile(2), 6);
    EXPECT_EQ(DosCloseFile(999), 6);
}

struct TickCase {
    uint64_t microsecondsSinceMidnight;
    uint32_t ticks;
};

TEST(Ticks, FromTimeOfDay)
{
    const TickCase rows[] = {
        {0, 0},
        {54924, 0},                  // just under one tick (54,925.4 us)
        {54926, 1},
        {1000000, 18},               // 18.2 ticks a second
        {3600000000ull, 65543},      // one hour
        {43200000000ull, 786521},    // noon
        {86399999999ull, 1573042},   // the last tick of the day
    };
    for (const TickCase& row : rows) EXPECT_EQ(TicksAtTimeOfDay(row.microsecondsSinceMidnight), row.ticks) << row.microsecondsSinceMidnight;
}

TEST(Processor, StartUpTestFinds80386OrLater)
{
    DetectCpuClass();
    EXPECT_EQ(startupCpuClass, 2);
}

// Bits 12-14 take what is loaded as on an 80386 in real mode, which is what
// the start-up test looks at; the loaded flags are put back afterwards.
TEST(Processor, FlagsRoundTrip)
{
    uint16_t flags = CpuSaveFlags();
    CpuLoadFlags((uint16_t)(flags | 0xF000));
    uint16_t high = CpuSaveFlags();
    CpuLoadFlags(flags);
    EXPECT_NE(high & 0x7000, 0);
    EXPECT_EQ(high & 0x8000, 0);
    EXPECT_EQ(CpuSaveFlags() & 0xF000, flags & 0xF000);
}

TEST(Machine, HeapXmsAndDrive)
{
    EXPECT_EQ(HeapTotalFreeBytes(), 32768u);
    EXPECT_EQ(HeapLargestFreeBlock(), 32768u);
    EXPECT_EQ(XmsInstallationCheck(), 0x80);
    uint16_t largestKb = 0, totalKb = 1;
    XmsQueryFreeMemory(XmsGetEntryPoint(), &largestKb, &totalKb);
    EXPECT_GT(largestKb, 0);
    EXPECT_EQ(largestKb, totalKb);
    EXPECT_GT(DriveCapacityBytes(), 0);
    EXPECT_GE(DriveCapacityBytes(), DriveFreeBytes());
}

}  // namespace
