// The terminal is given back as it was on every way out, and a program with
// no terminal at all says so instead of hanging.
#include <gtest/gtest.h>
#include "tests/host/e2e_helpers.h"

namespace {

struct StopSignal {
    const char* name;
    int number;
    int exitSignal;  // 0: the program ends itself, with exit code 255
};

void PrintTo(const StopSignal& stop, std::ostream* out)
{
    *out << "SIG" << stop.name;
}

class StoppedBySignal : public testing::TestWithParam<StopSignal> {};

// The signal arrives while the viewer waits for its key. A request to stop
// ends with exit code 255; a quit or crash signal ends the program as that
// signal does, once the terminal is restored.
TEST_P(StoppedBySignal, EndsWithTheTerminalRestored)
{
    HostRunOptions options;
    options.signalAtKeyWait = 0;
    options.signal = GetParam().number;
    options.promptAfterEnd = "$ ";
    HostRun run = RunScenarioOnHost(SharedScenario("view"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.exitSignal, GetParam().exitSignal);
    if (GetParam().exitSignal == 0) {
        EXPECT_EQ(run.transcript.exitCode, 255);
    }
    ExpectTerminalUntouched(run);
    // The screen is left as it was; the shell's prompt comes in plain colours.
    EXPECT_EQ(RowText(run.transcript.finalScreen, 4, 2, 15), "Udany typ CPU: ");
    int column = run.promptScreen.cursorColumn - 2;
    int row = run.promptScreen.cursorRow;
    ASSERT_GE(column, 0);
    EXPECT_EQ(RowText(run.promptScreen, row, column, 2), "$ ");
    EXPECT_EQ(SnapshotAttribute(run.promptScreen, column, row), 7);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         testing::Values(StopSignal{"TERM", SIGTERM, 0}, StopSignal{"HUP", SIGHUP, 0},
                                         StopSignal{"INT", SIGINT, 0}, StopSignal{"QUIT", SIGQUIT, SIGQUIT},
                                         StopSignal{"SEGV", SIGSEGV, SIGSEGV}, StopSignal{"USR1", SIGUSR1, SIGUSR1},
                                         StopSignal{"XCPU", SIGXCPU, SIGXCPU}, StopSignal{"ALRM", SIGALRM, SIGALRM}),
                         [](const testing::TestParamInfo<StopSignal>& info) { return std::string(info.param.name); });

TEST(TerminalModes, RestoredAfterEachExitCode)
{
    for (const char* name : {"usage", "view", "view_missing", "test_escape"}) {
        HostRun run = RunScenarioOnHost(SharedScenario(name));
        ASSERT_EQ(run.fault, "") << name;
        EXPECT_EQ(run.termiosChange, "") << name;
        EXPECT_TRUE(run.cursorVisibleAtEnd) << name;
    }
}

// No controlling terminal: a clear message on standard error, a non-zero
// exit code and no wait for a key that can never come.
TEST(NoTerminal, ReportsItOnStandardErrorAndExits)
{
    for (const char* argument : {"", "SAMPLE.RES", "/t"}) {
        DetachedRun run = RunWithoutTerminal(argument, 10000);
        EXPECT_FALSE(run.timedOut) << "'" << argument << "' hangs";
        EXPECT_NE(run.exitCode, 0) << "'" << argument << "'";
        ASSERT_NE(run.standardError, "") << "'" << argument << "'";
        EXPECT_EQ(run.standardError.back(), '\n') << run.standardError;
    }
}

}  // namespace
