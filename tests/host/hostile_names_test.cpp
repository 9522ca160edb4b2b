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

// The longest name Linux allows is 255 bytes: a longer first argument cut
// to it must not show the file of the cut name.
TEST(HostileNames, ArgumentLongerThan255BytesIsNotFound)
{
    std::string name;
    for (int i = 0; i < 256; ++i) name += (char)('a' + i % 26);
    WorkFolder folder;
    WriteFile(folder.run + "/" + name.substr(0, 255), std::string(806, '\0'));
    HostRunOptions options;
    options.folder = &folder;
    for (size_t length : {255u, 256u}) {
        SCOPED_TRACE(length);
        HostRun run = RunScenarioOnHost(ScenarioFromText("long name", "arg " + name.substr(0, length) + "\nkeys \"x\"\n"),
                                        options);
        ASSERT_EQ(run.fault, "");
        ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
        const Snapshot& screen = run.transcript.keyWaits[0];
        if (length == 255) {
            EXPECT_EQ(run.transcript.exitCode, 0);
            EXPECT_EQ(RowText(screen, 2, 32, 17), "Vysledky mereni: ");
        } else {
            EXPECT_EQ(run.transcript.exitCode, 2);
            // 70 characters of "Soubor <name> nelze nalezt..." fit in the banner.
            const std::string shown = "Soubor " + name.substr(0, 63);
            EXPECT_EQ(RowText(screen, 12, 40 - 35, 70), shown);
        }
        ExpectTerminalUntouched(run);
    }
}

}  // namespace
