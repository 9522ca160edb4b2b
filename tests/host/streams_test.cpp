// The Linux program's standard streams when they fail or do not end: a
// write that fails is dropped and a read that fails is the end of input, as
// under DOS, so every run ends with its own exit code and a test run saves;
// and the line end of a description is not waited for after its CR.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include "tests/host/e2e_helpers.h"

namespace {

const char kUsageScript[] = "keys Enter\n";
// The description typed on the terminal, or read from standard input.
const char kTestRunTyped[] = "arg /t\nkeys Enter\nkeys \"abc\" Enter\n";
const char kTestRunRedirected[] = "arg /t\nkeys Enter\n";

// The description of the one results file a run saved, or why there is none.
std::string SavedDescription(const HostRun& run)
{
    std::string found = "(no results file)";
    for (const auto& entry : run.transcript.files)
        if (entry.second.size() == 806) found = std::string(entry.second.begin() + 2, entry.second.begin() + 2 + entry.second[1]);
    return found;
}

void UseAsStream(int fd, const char* path, int flags)
{
    int opened = open(path, flags);
    dup2(opened, fd);
    close(opened);
}

void BrokenPipeAsStdout()
{
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    close(ends[0]);  // the reader is gone before the first write
    dup2(ends[1], 1);
    close(ends[1]);
}

struct StreamCase {
    const char* name;
    const char* script;
    std::function<void()> setUp;  // in the program's process
    const char* description;      // of the saved file; nullptr: a usage run
    bool stdoutOnTerminal;        // so a saved name shows on the screen
};

void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailingStream : public testing::TestWithParam<StreamCase> {};

TEST_P(FailingStream, IsPassedOver)
{
    const StreamCase& c = GetParam();
    HostRunOptions options;
    options.inChild = c.setUp;
    HostRun run = RunScenarioOnHost(ScenarioFromText(c.name, c.script), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.exitSignal, 0);
    EXPECT_EQ(run.transcript.exitCode, 0);
    if (c.description == nullptr) {
        EXPECT_EQ(run.transcript.keyWaits.size(), 1u) << "the usage run waits for its key";
    } else {
        EXPECT_EQ(SavedDescription(run), c.description);
        ExpectNoScratchFiles(run);
    }
    // A failing standard output drops the saved name as it drops all else.
    std::string saved;
    for (const auto& entry : run.transcript.files)
        if (entry.second.size() == 806) saved = entry.first;
    if (c.description != nullptr && c.stdoutOnTerminal)
        EXPECT_TRUE(IsSavedNameScreen(run.transcript.finalScreen, saved)) << RenderSnapshot(run.transcript.finalScreen);
    else
        EXPECT_TRUE(IsBlankMode3Screen(run.transcript.finalScreen)) << RenderSnapshot(run.transcript.finalScreen);
    ExpectTerminalUntouched(run);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FailingStream,
    testing::Values(
        StreamCase{"UsageToAFullDevice", kUsageScript, [] { UseAsStream(1, "/dev/full", O_WRONLY); }, nullptr, false},
        StreamCase{"UsageToAPipeWithoutReader", kUsageScript, BrokenPipeAsStdout, nullptr, false},
        StreamCase{"UsageWithStdoutClosed", kUsageScript, [] { close(1); }, nullptr, false},
        StreamCase{"UsageToAReadOnlyStream", kUsageScript, [] { UseAsStream(1, "/dev/null", O_RDONLY); }, nullptr, false},
        StreamCase{"TestRunToAFullDevice", kTestRunTyped, [] { UseAsStream(1, "/dev/full", O_WRONLY); }, "abc", false},
        StreamCase{"TestRunToAPipeWithoutReader", kTestRunTyped, BrokenPipeAsStdout, "abc", false},
        StreamCase{"TestRunWithStdoutClosed", kTestRunTyped, [] { close(1); }, "abc", false},
        // A read that fails is the end of input: an empty description.
        StreamCase{"TestRunFromADirectory", kTestRunRedirected, [] { UseAsStream(0, "/tmp", O_RDONLY); }, "", true},
        StreamCase{"TestRunWithStdinClosed", kTestRunRedirected, [] { close(0); }, "", true},
        StreamCase{"TestRunFromAWriteOnlyStream", kTestRunRedirected, [] { UseAsStream(0, "/dev/null", O_WRONLY); },
                   "", true},
        StreamCase{"TestRunWithBothClosed", kTestRunRedirected, [] { close(0); close(1); }, "", false}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// A writer that sends the line and keeps the pipe open: the run takes the
// description at its CR and goes on, without waiting for a byte more.
TEST(DescriptionLineEnd, IsNotWaitedForAfterCarriageReturn)
{
    for (const std::string line : {"abc\r", "abc\r\n", "abc\n"}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], line.data(), line.size()), (ssize_t)line.size());
        HostRunOptions options;
        options.keyWaitTimeoutMs = 10000;
        int reader = ends[0];
        options.inChild = [reader] { dup2(reader, 0); };
        HostRun run = RunScenarioOnHost(ScenarioFromText("held open", kTestRunRedirected), options);
        close(ends[0]);
        close(ends[1]);  // only now does the writer go
        ASSERT_EQ(run.fault, "");
        EXPECT_EQ(run.transcript.exitCode, 0) << "the run waited for more input";
        EXPECT_EQ(run.transcript.keyWaits.size(), 1u) << "one key wait, the menu's";
        EXPECT_EQ(SavedDescription(run), "abc");
        ExpectTerminalUntouched(run);
    }
}

}  // namespace
