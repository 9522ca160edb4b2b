// The Linux file layer against what a hostile user may put at a name in the
// current directory before the program creates a file there, and the list
// of scratch files that SIGTERM and SIGHUP remove.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <string>
#include "platform/dos_files.h"
#include "platform/host/scratch_files.h"
#include "tests/host_unit/scratch_directory.h"

namespace {

// The list of scratch files starts empty in each test, as in a new process.
class InFreshDirectory : public InScratchDirectory {
protected:
    void SetUp() override
    {
        InScratchDirectory::SetUp();
        if (HasFatalFailure()) return;
        RemoveCreatedScratchFiles();  // nothing noted by an earlier test
    }
    void TearDown() override
    {
        RemoveCreatedScratchFiles();
        InScratchDirectory::TearDown();
    }
};

struct stat StatusOf(const char* name)
{
    struct stat status = {};
    lstat(name, &status);
    return status;
}

bool Exists(const char* name)
{
    struct stat status;
    return lstat(name, &status) == 0;
}

const char kScratch[] = "testrwd.tmp";

struct PlantedCase {
    const char* name;
    std::function<void()> plant;  // puts something at kScratch; "other" holds "precious" where it applies
    uint16_t status;              // of DosCreateFile(kScratch)
    std::function<void()> check;  // what must hold afterwards
};

void ExpectOtherKept()
{
    EXPECT_EQ(ReadBytes("other"), "precious");
}

void ExpectNewFileOfItsOwn()
{
    struct stat status = StatusOf(kScratch);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_NE(status.st_ino, StatusOf("other").st_ino) << "still the linked file";
    EXPECT_EQ(ReadBytes(kScratch), "POKUS!");
}

const PlantedCase kPlantedCases[] = {
    {"nothing", [] { WriteBytes("other", "precious"); }, 0, [] { ExpectOtherKept(); EXPECT_EQ(ReadBytes(kScratch), "POKUS!"); }},
    {"writable_file_is_replaced", [] { WriteBytes(kScratch, "old scratch content"); WriteBytes("other", "precious"); }, 0,
     [] { EXPECT_EQ(ReadBytes(kScratch), "POKUS!"); }},
    {"hard_link", [] { WriteBytes("other", "precious"); link("other", kScratch); }, 0,
     [] { ExpectOtherKept(); ExpectNewFileOfItsOwn(); }},
    {"hard_link_to_a_file_with_three_names",
     [] { WriteBytes("other", "precious"); link("other", "third"); link("other", kScratch); }, 0,
     [] { ExpectOtherKept(); ExpectNewFileOfItsOwn(); EXPECT_EQ(StatusOf("other").st_nlink, 2u); }},
    // Read-only, even with other names: the step fails and nothing changes.
    {"read_only_file", [] { WriteBytes(kScratch, "kept"); chmod(kScratch, 0444); }, 5,
     [] { EXPECT_EQ(ReadBytes(kScratch), "kept"); }},
    {"hard_link_to_a_read_only_file",
     [] { WriteBytes("other", "precious"); chmod("other", 0444); link("other", kScratch); }, 5,
     [] { ExpectOtherKept(); EXPECT_EQ(StatusOf(kScratch).st_ino, StatusOf("other").st_ino); }},
    {"symbolic_link", [] { WriteBytes("other", "precious"); symlink("other", kScratch); }, 5,
     [] { ExpectOtherKept(); EXPECT_TRUE(S_ISLNK(StatusOf(kScratch).st_mode)); }},
    {"dangling_symbolic_link", [] { symlink("nowhere", kScratch); }, 5,
     [] { EXPECT_TRUE(S_ISLNK(StatusOf(kScratch).st_mode)); EXPECT_FALSE(Exists("nowhere")); }},
    {"fifo", [] { mkfifo(kScratch, 0666); }, 5, [] { EXPECT_TRUE(S_ISFIFO(StatusOf(kScratch).st_mode)); }},
    {"directory", [] { mkdir(kScratch, 0755); WriteBytes("testrwd.tmp/inside", "precious"); }, 5,
     [] { EXPECT_EQ(ReadBytes("testrwd.tmp/inside"), "precious"); }},
};

void PrintTo(const PlantedCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlantedAtScratchName : public InFreshDirectory, public testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedAtScratchName, IsReplacedOrRefusedWithoutHarmToOtherFiles)
{
    GetParam().plant();
    FileHandle handle = 0;
    ASSERT_EQ(DosCreateFile(kScratch, &handle), GetParam().status);
    if (GetParam().status == 0) {
        uint16_t transferred = 0;
        EXPECT_EQ(DosWriteFile(handle, "POKUS!", 6, &transferred), 0);
        EXPECT_EQ(transferred, 6);
        EXPECT_EQ(DosCloseFile(handle), 0);
    }
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedAtScratchName, testing::ValuesIn(kPlantedCases),
                         [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// Every create, not only a scratch name's, leaves a linked file alone.
TEST_F(InFreshDirectory, CreateOverAHardLinkedResultsFileKeepsTheOtherName)
{
    WriteBytes("keep.res", "precious");
    ASSERT_EQ(link("keep.res", "0V7_482_.0AE"), 0);
    FileHandle handle = 0;
    ASSERT_EQ(DosCreateFile("0V7_482_.0AE", &handle), 0);
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(ReadBytes("keep.res"), "precious");
    EXPECT_EQ(StatusOf("0V7_482_.0AE").st_size, 0);
}

TEST_F(InFreshDirectory, EndSignalListHoldsTheScratchFilesMadeAndNotYetGone)
{
    const char* names[] = {"testrwd.tmp", "infiled.tmp", "outfiled.tmp", "results.tmp", "other.tmp"};
    for (const char* name : names) {
        FileHandle handle = 0;
        ASSERT_EQ(DosCreateFile(name, &handle), 0) << name;
        EXPECT_EQ(DosCloseFile(handle), 0);
    }
    EXPECT_EQ(DosDeleteFile("infiled.tmp"), 0);
    ASSERT_EQ(DosRenameFile("results.tmp", "final.res"), 0);
    // Files of scratch names that this process did not make stay.
    WriteBytes("infiled.tmp", "someone else's");
    WriteBytes("results.tmp", "someone else's too");

    RemoveCreatedScratchFiles();
    EXPECT_FALSE(Exists("testrwd.tmp"));
    EXPECT_FALSE(Exists("outfiled.tmp"));
    EXPECT_EQ(ReadBytes("infiled.tmp"), "someone else's");
    EXPECT_EQ(ReadBytes("results.tmp"), "someone else's too");
    EXPECT_TRUE(Exists("final.res"));
    EXPECT_TRUE(Exists("other.tmp")) << "not a scratch name";
}

TEST_F(InFreshDirectory, FailedCreateIsNotOnTheEndSignalList)
{
    WriteBytes("outfiled.tmp", "read-only leftover");
    chmod("outfiled.tmp", 0444);
    FileHandle handle = 0;
    EXPECT_EQ(DosCreateFile("outfiled.tmp", &handle), 5);
    RemoveCreatedScratchFiles();
    EXPECT_EQ(ReadBytes("outfiled.tmp"), "read-only leftover");
}

}  // namespace
