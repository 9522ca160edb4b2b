// A test run and a view run among hostile names in the current directory:
// hard links planted at the scratch names, a first argument too long to be
// a file name, and the scratch files that SIGTERM and SIGHUP remove.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include "tests/host/e2e_helpers.h"

namespace {

const char* const kScratchNames[] = {"testrwd.tmp", "infiled.tmp", "outfiled.tmp"};

void PutFile(const std::string& path, const std::string& bytes)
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
        PutFile(precious, std::string("precious ") + name);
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
    PutFile(folder.run + "/" + name.substr(0, 255), std::string(806, '\0'));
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

bool Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Where the run is when the signal comes.
enum class Moment {
    kFailedPreCheck,  // "Nelze zapisovat na disk!" waits; the failed write's testrwd.tmp already deleted
    kDiskProbe,       // infiled.tmp and outfiled.tmp on the disk
    kDescription,     // the prompt waits; files of the scratch names that another made lie there
};

struct SignalCase {
    const char* name;
    Moment moment;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndSignal : public testing::TestWithParam<SignalCase> {};

// SIGTERM and SIGHUP remove the scratch files the run made, and only those;
// SIGINT, as Ctrl-C, leaves every file as it is.
TEST_P(EndSignal, RemovesTheRunsScratchFilesUnlessItIsAnInterrupt)
{
    const SignalCase& c = GetParam();
    bool removes = c.signal != SIGINT;
    WorkFolder folder;
    HostRunOptions options;
    options.folder = &folder;
    options.signal = c.signal;
    std::string script = "arg /t\n";
    std::vector<std::string> ours;     // made by the run
    std::vector<std::string> foreign;  // there before it
    switch (c.moment) {
    case Moment::kFailedPreCheck:
        // A 3-byte file-size limit fails the pre-check's 6-byte write.
        options.inChild = [] {
            rlimit limit = {3, 3};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        options.signalAtKeyWait = 0;
        break;
    case Moment::kDiskProbe:
        script = "arg /t\nkeys Enter\nkeys \"abc\" Enter\n";
        options.signalWhenFileExists = "outfiled.tmp";
        ours = {"infiled.tmp", "outfiled.tmp"};
        break;
    case Moment::kDescription:
        script = "arg /t\nkeys Enter\n";
        options.signalAtKeyWait = 1;
        foreign = {"infiled.tmp", "outfiled.tmp", "results.tmp"};
        for (const std::string& name : foreign) PutFile(folder.run + "/" + name, "someone else's");
        break;
    }
    HostRun run = RunScenarioOnHost(ScenarioFromText(c.name, script), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 255);
    EXPECT_EQ(ResultFileCount(run), 0);
    for (const std::string& name : ours) EXPECT_EQ(Exists(folder.run + "/" + name), !removes) << name;
    for (const std::string& name : foreign) EXPECT_TRUE(Exists(folder.run + "/" + name)) << name;
    if (c.moment == Moment::kDescription || c.moment == Moment::kFailedPreCheck) {
        EXPECT_FALSE(Exists(folder.run + "/testrwd.tmp"));
    }
    ExpectTerminalUntouched(run);
}

INSTANTIATE_TEST_SUITE_P(
    Scratch, EndSignal,
    testing::Values(SignalCase{"TermAtTheFailedPreCheck", Moment::kFailedPreCheck, SIGTERM},
                    SignalCase{"HupAtTheFailedPreCheck", Moment::kFailedPreCheck, SIGHUP},
                    SignalCase{"IntAtTheFailedPreCheck", Moment::kFailedPreCheck, SIGINT},
                    SignalCase{"TermDuringTheDiskProbe", Moment::kDiskProbe, SIGTERM},
                    SignalCase{"HupDuringTheDiskProbe", Moment::kDiskProbe, SIGHUP},
                    SignalCase{"IntDuringTheDiskProbe", Moment::kDiskProbe, SIGINT},
                    SignalCase{"TermAtTheDescription", Moment::kDescription, SIGTERM},
                    SignalCase{"HupAtTheDescription", Moment::kDescription, SIGHUP}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
