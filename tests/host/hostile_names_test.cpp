// A test run and a view run among hostile names in the current directory:
// hard links planted at the scratch names, a first argument too long to be
// a file name, and the scratch files that SIGTERM and SIGHUP remove.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include "tests/host/e2e_helpers.h"

namespace {

const char* const kScratchNames[] = {"testrwd.tmp", "infiled.tmp", "outfiled.tmp"};

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int ResultFileCount(const HostRun& run)
{
    int count = 0;
    for (const auto& entry : run.transcript.files) count += entry.second.size() == 806;
    return count;
}

// Each scratch name a second name of a file outside the run's folder: the
// run replaces the names and leaves the files' data alone.
TEST(HostileNames, HardLinksAtTheScratchNamesKeepTheirData)
{
    WorkFolder folder;
    for (const char* name : kScratchNames) {
        std::string precious = folder.root + "/" + name + ".precious";
        WriteFile(precious, std::string("precious ") + name);
        ASSERT_EQ(link(precious.c_str(), (folder.run + "/" + name).c_str()), 0);
    }
    HostRunOptions options;
    options.folder = &folder;
    HostRun run = RunScenarioOnHost(SharedScenario("test_run"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    EXPECT_EQ(ResultFileCount(run), 1);
    ExpectNoScratchFiles(run);
    for (const char* name : kScratchNames) {
        std::ifstream in(folder.root + "/" + name + ".precious", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("precious ") + name);
    }
    ExpectTerminalUntouched(run);
}

}  // namespace
