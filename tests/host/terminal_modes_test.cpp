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

// A terminal that does not read (its output stopped, a link gone quiet)
// must not hold the program: an end signal ends it at once all the same,
// with the modes given back.
class StoppedWhileOutputBlocked : public testing::TestWithParam<StopSignal> {};

TEST_P(StoppedWhileOutputBlocked, EndsAtOnceWithTheModesRestored)
{
    HostRunOptions options;
    options.blockOutputAtKeyWait = 0;
    options.signal = GetParam().number;
    HostRun run = RunScenarioOnHost(SharedScenario("view"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_TRUE(run.endedWhileBlocked) << "the program hangs on its output";
    EXPECT_EQ(run.exitSignal, 0);
    EXPECT_EQ(run.transcript.exitCode, 255);
    EXPECT_EQ(run.termiosChange, "");
}

// The program's own last draw, stuck on such a terminal, still gives way to
// an end signal.
TEST(OutputBlocked, EndSignalDuringTheLastDraw)
{
    HostRunOptions options;
    options.blockOutputAtKeyWait = 0;
    options.keysWhileBlocked = "q";
    HostRun run = RunScenarioOnHost(SharedScenario("view"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_TRUE(run.endedWhileBlocked) << "the program hangs on its output";
    EXPECT_EQ(run.transcript.exitCode, 255);
    EXPECT_EQ(run.termiosChange, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWhileOutputBlocked,
                         testing::Values(StopSignal{"TERM", SIGTERM, 0}, StopSignal{"HUP", SIGHUP, 0},
                                         StopSignal{"INT", SIGINT, 0}),
                         [](const testing::TestParamInfo<StopSignal>& info) { return std::string(info.param.name); });

// The kernel does not stop a process group that no shell could continue
// (here the program leads a session of its own): SIGTSTP then passes and no
// SIGCONT comes. The program must go on in raw mode, its screen drawn again.
TEST(StopAndContinue, StopThatDoesNotHappenKeepsRawMode)
{
    HostRunOptions options;
    options.signalAtKeyWait = 0;
    options.signal = SIGTSTP;
    options.keyWaitTimeoutMs = 10000;
    Scenario view = ScenarioFromText("view_not_stopped", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\n"
                                                         "keys\nkeys \"q\"\n");
    HostRun run = RunScenarioOnHost(view, options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.exitSignal, 0);
    EXPECT_EQ(run.transcript.exitCode, 0) << "the key was not seen: the terminal is no longer raw";
    EXPECT_EQ(run.inputLeft, "q");
    ASSERT_GE(run.transcript.keyWaits.size(), 2u);
    EXPECT_EQ(RenderSnapshot(WithBlanksAsSpaces(run.transcript.keyWaits[1])),
              RenderSnapshot(WithBlanksAsSpaces(run.transcript.keyWaits[0])));
    ExpectTerminalUntouched(run);
}

// SIGTSTP gives the shell its modes while the program is stopped, so that a
// shell which does not restore them itself still reads a line; SIGCONT takes
// raw mode and the whole screen back.
TEST(StopAndContinue, ShellGetsItsModesAndTheScreenComesBack)
{
    for (const char* name : {"view", "usage", "test_escape"}) {
        HostRunOptions options;
        options.stopAtKeyWait = 0;
        HostRun run = RunScenarioOnHost(SharedScenario(name), options);
        ASSERT_EQ(run.fault, "") << name;
        ASSERT_TRUE(run.stopped) << name;
        EXPECT_EQ(run.termiosWhileStopped, "") << name;
        EXPECT_EQ(run.lineReadWhileStopped, "ls\n") << name;
        EXPECT_NE(run.termiosAfterContinue.find("c_lflag"), std::string::npos) << name << ": not raw again";
        // The prompt scrolled and wrote over the screen; all of it is drawn again.
        ASSERT_EQ(run.transcript.keyWaits.size(), 2u) << name;
        EXPECT_EQ(RenderSnapshot(WithBlanksAsSpaces(run.transcript.keyWaits[1])),
                  RenderSnapshot(WithBlanksAsSpaces(run.transcript.keyWaits[0])))
            << name;
        EXPECT_EQ(run.transcript.exitCode, 0) << name;
        EXPECT_EQ(run.termiosChange, "") << name;
        EXPECT_TRUE(run.cursorVisibleAtEnd) << name;
    }
}

// A job put in the background draws nothing over the shell and waits there
// without spinning; a key typed at the shell meanwhile is the shell's: the
// job reads nothing and does not stop (SIGTTIN), even with that input
// waiting. When the shell brings it back, the whole screen comes back at
// once, with no key typed. (A view run does not read its key: a key typed
// then ends it, as in the foreground.)
TEST(StopAndContinue, TypingAtTheShellLeavesAJobInTheBackgroundWaiting)
{
    for (const char* name : {"usage", "test_escape"}) {
        HostRunOptions options;
        options.backgroundAtKeyWait = 0;
        options.keyWaitTimeoutMs = 5000;
        HostRun run = RunScenarioOnHost(SharedScenario(name), options);
        ASSERT_EQ(run.fault, "") << name;
        char state = run.stateAfterTypingInBackground;  // 'R' when it looks at the terminal's owner just then
        EXPECT_TRUE(state == 'S' || state == 'R') << name << ": state " << state << " in the background";
        EXPECT_EQ(run.shellReadInBackground, "x") << name << ": the key typed at the shell was taken";
        EXPECT_EQ(run.bytesSentInBackground, 0u) << name << ": drew over the shell from the background";
        EXPECT_LE(run.cpuTicksInBackground, 10) << name << ": spins in the background";
        ASSERT_EQ(run.transcript.keyWaits.size(), 2u) << name;
        EXPECT_EQ(RenderSnapshot(WithBlanksAsSpaces(run.transcript.keyWaits[1])),
                  RenderSnapshot(WithBlanksAsSpaces(run.transcript.keyWaits[0])))
            << name << ": the screen did not come back";
        EXPECT_EQ(run.transcript.exitCode, 0) << name;
        EXPECT_EQ(run.termiosChange, "") << name;
    }
}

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
