// Keys on the terminal as on the PC's keyboard buffer: keys the program does
// not take stay for the shell; a terminal too small for the screen ends on
// Ctrl-C; the PC's beep reaches the terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "tests/host/e2e_helpers.h"

namespace {

struct KeysLeft {
    const char* name;
    const char* script;
    std::vector<std::string> environment;
    int exitCode;
    const char* left;  // what the shell reads next
};

void PrintTo(const KeysLeft& keys, std::ostream* out)
{
    *out << keys.name;
}

class KeysLeftForTheShell : public testing::TestWithParam<KeysLeft> {};

TEST_P(KeysLeftForTheShell, StayInTheTerminal)
{
    HostRunOptions options;
    options.environment = GetParam().environment;
    HostRun run = RunScenarioOnHost(ScenarioFromText(GetParam().name, GetParam().script), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.inputLeft, GetParam().left);
    ExpectTerminalUntouched(run);
}

const char kViewRun[] = "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, KeysLeftForTheShell,
    testing::Values(
        // The key that ends a view run is only looked at, as INT 16h AH=01h does.
        KeysLeft{"ViewEndedByQ", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\nkeys \"q\"\n", {}, 0, "q"},
        KeysLeft{"ViewEndedByUpArrow", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\nkeys Up\n", {}, 0,
                 "\x1b[A"},
        // Several keys at the end of a view: none is read.
        KeysLeft{"ViewEndedByThreeKeys", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\nkeys \"xyz\"\n", {},
                 0, "xyz"},
        // The usage run drops the first key at its start and reads the second.
        KeysLeft{"UsageWithThreeTypedAhead", "ahead \"a\" \"b\" \"c\"\n", {}, 0, "c"},
        // A key sequence is read whole, and the bytes behind it not at all.
        KeysLeft{"UsageWithSequencesTypedAhead", "ahead Up F5 Down Left\n", {}, 0, "\x1b[B\x1b[D"},
        // Too little free space ends the test run at once; the start drops one key.
        KeysLeft{"FreeSpaceFailureWithTypedAhead", "arg /t\nahead \"a\" \"b\" \"c\"\n",
                 {std::string("LD_PRELOAD=") + KORVANEK_SMALL_DRIVE_LIBRARY}, 1, "bc"}),
    [](const testing::TestParamInfo<KeysLeft>& info) { return std::string(info.param.name); });

// Bytes that make no key (a character code page 437 lacks, a sequence of a
// key the PC does not have) are no keystroke, as a key without a BIOS code
// is none on DOS: the drop of a key typed ahead takes them and the next key
// already typed, never one typed later; a key wait passes over them.
struct NoKeyBytes {
    const char* name;
    const char* script;
    size_t keyWaits;
    int exitCode;
    const char* left;
};

void PrintTo(const NoKeyBytes& bytes, std::ostream* out)
{
    *out << bytes.name;
}

class BytesThatMakeNoKey : public testing::TestWithParam<NoKeyBytes> {};

TEST_P(BytesThatMakeNoKey, AreNoKeystroke)
{
    HostRun run = RunScenarioOnHost(ScenarioFromText(GetParam().name, GetParam().script));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, GetParam().exitCode);
    ASSERT_EQ(run.transcript.keyWaits.size(), GetParam().keyWaits);
    // The first key wait shows the screen: the start did not wait.
    if (!run.transcript.keyWaits.empty()) {
        EXPECT_FALSE(IsBlankMode3Screen(run.transcript.keyWaits[0])) << RenderSnapshot(run.transcript.keyWaits[0]);
    }
    EXPECT_EQ(run.inputLeft, GetParam().left);
    ExpectTerminalUntouched(run);
}

INSTANTIATE_TEST_SUITE_P(
    TypedAhead, BytesThatMakeNoKey,
    testing::Values(
        // \xE2\x82\xAC is the euro sign, U+20AC, in UTF-8: code page 437 has no glyph for it.
        NoKeyBytes{"UsageAfterCharacterOutsideCp437", "ahead \"\\xE2\\x82\\xAC\"\nkeys \"x\"\n", 1, 0, ""},
        NoKeyBytes{"UsageAfterUnknownSequence", "ahead \"\\e[99~\"\nkeys \"x\"\n", 1, 0, ""},
        // The key behind them was typed ahead too: it is the one dropped.
        NoKeyBytes{"UsageDropsTheKeyBehind", "ahead \"\\xE2\\x82\\xAC\\e[99~a\"\nkeys \"x\"\n", 1, 0, ""},
        NoKeyBytes{"UsageEndsOnTheSecondKeyBehind", "ahead \"\\xE2\\x82\\xACa\\xE2\\x82\\xACb\"\n", 0, 0, ""},
        // A key wait skips them and goes on waiting.
        NoKeyBytes{"UsageWaitsPastThem", "keys \"\\xE2\\x82\\xAC\"\nkeys \"x\"\n", 2, 0, ""},
        // The view's end key stays for the shell.
        NoKeyBytes{"ViewAfterCharacterOutsideCp437", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\n"
                                                  "ahead \"\\xE2\\x82\\xAC\"\nkeys \"q\"\n", 1, 0, "q"},
        // Dropped by the viewer's own drop, after the start dropped "a".
        NoKeyBytes{"ViewWithThemBehindATypedAheadKey", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\n"
                                                    "ahead \"a\\xE2\\x82\\xAC\"\nkeys \"q\"\n", 1, 0, "q"},
        // The missing file's message drops them and waits for its key.
        NoKeyBytes{"MissingFileMessage", "arg NONE.RES\nahead \"\\xE2\\x82\\xAC\"\nkeys \"x\"\n", 1, 2, ""}),
    [](const testing::TestParamInfo<NoKeyBytes>& info) { return std::string(info.param.name); });

// An end while the terminal is too small for the screen draws none of the
// screen the user never saw: the window is left blank with the cursor at the
// start of its last row, where the shell's prompt comes.
void ExpectBlankWithThePromptAtTheBottom(const HostRun& run)
{
    EXPECT_TRUE(IsBlankMode3Screen(run.transcript.finalScreen)) << RenderSnapshot(run.transcript.finalScreen);
    EXPECT_EQ(run.transcript.finalScreen.cursorColumn, 0);
    EXPECT_EQ(run.transcript.finalScreen.cursorRow, 23);
    EXPECT_EQ(RowText(run.promptScreen, 23, 0, 2), "$ ");
    EXPECT_EQ(SnapshotAttribute(run.promptScreen, 0, 23), 7);
    EXPECT_EQ(run.promptScreen.cursorColumn, 2);
    EXPECT_EQ(run.promptScreen.cursorRow, 23);
    EXPECT_EQ(run.scrolledLines, 0);
    ExpectTerminalUntouched(run);
}

// The size notice answers no key but Ctrl-C, which ends the program as it
// does everywhere else: exit code 255, the terminal restored. Enter is typed
// first and dropped.
class TooSmallTerminal : public testing::TestWithParam<const char*> {};

TEST_P(TooSmallTerminal, CtrlCEndsTheProgram)
{
    HostRunOptions options;
    options.rows = 24;
    options.promptAfterEnd = "$ ";
    std::string script = std::string(GetParam()) + "keys Enter\nkeys Ctrl-C\n";
    HostRun run = RunScenarioOnHost(ScenarioFromText("too_small", script), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 255);
    ASSERT_EQ(run.transcript.keyWaits.size(), 2u);
    for (const Snapshot& wait : run.transcript.keyWaits) {
        EXPECT_EQ(RowText(wait, 0, 0, 30), "Okno terminalu je prilis male.");
        EXPECT_EQ(RowText(wait, 1, 0, 37), "Potrebne: 80 x 25 znaku, nyni 80 x 24");
        EXPECT_EQ(RowText(wait, 3, 0, 22), "Ctrl-C ukonci program.");
    }
    EXPECT_EQ(CountOf(run.terminalOutput, "\x1b[8;25;80t"), 1u) << "asked once to grow";
    EXPECT_EQ(run.inputLeft, "");
    ExpectNoScratchFiles(run);
    ExpectBlankWithThePromptAtTheBottom(run);
}

INSTANTIATE_TEST_SUITE_P(RunModes, TooSmallTerminal,
                         testing::Values("", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\n", "arg /t\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Usage" : info.index == 1 ? "View" : "TestRun");
                         });

// A window smaller than 80x25 is asked once to grow, to 25 rows and 80
// columns or to what it has more; one large enough is never asked, so a
// larger window is never made smaller.
TEST(SizeRequest, OnlyAWindowTooSmallIsAskedToGrow)
{
    const struct {
        int columns;
        int rows;
        std::string request;  // "": none
    } cases[] = {
        {80, 24, "\x1b[8;25;80t"}, {132, 24, "\x1b[8;25;132t"}, {60, 40, "\x1b[8;40;80t"},
        {40, 12, "\x1b[8;25;80t"}, {80, 25, ""},                  {132, 43, ""},
    };
    for (const auto& c : cases) {
        std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        HostRunOptions options;
        options.columns = c.columns;
        options.rows = c.rows;
        bool tooSmall = !c.request.empty();
        HostRun run = RunScenarioOnHost(ScenarioFromText(size, tooSmall ? "keys Ctrl-C\n" : "keys \"x\"\n"), options);
        ASSERT_EQ(run.fault, "") << size;
        EXPECT_EQ(run.transcript.exitCode, tooSmall ? 255 : 0) << size;
        EXPECT_EQ(CountOf(run.terminalOutput, "\x1b[8;"), tooSmall ? 1u : 0u) << size;
        if (tooSmall) EXPECT_NE(run.terminalOutput.find(c.request), std::string::npos) << size;
    }
}

// A terminal that honours the request: the screen comes at once, the
// notice never.
TEST(SizeRequest, HonouredRequestShowsTheScreenWithoutTheNotice)
{
    HostRunOptions options;
    options.rows = 24;
    options.honourSizeRequest = true;
    HostRun run = RunScenarioOnHost(ScenarioFromText("honoured", "keys \"x\"\n"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
    EXPECT_EQ(RowText(run.transcript.keyWaits[0], 1, 0, 43), "Program na srovnavaci test PC pro firmu ZUT");
    EXPECT_EQ(run.terminalOutput.find("Okno terminalu"), std::string::npos);
    ExpectTerminalUntouched(run);
}

// A terminal that ignores it shows the notice; once the user makes the
// window large enough, the program goes on there: the menu drawn whole,
// its keys taken.
TEST(SizeRequest, WindowMadeLargeEnoughAtTheNoticeGoesOn)
{
    HostRunOptions options;
    options.rows = 24;
    options.growAtKeyWait = 0;
    HostRun run = RunScenarioOnHost(ScenarioFromText("grown", "arg /t\nkeys Esc\n"), options);
    ASSERT_EQ(run.fault, "");
    ASSERT_EQ(run.transcript.keyWaits.size(), 2u);
    EXPECT_EQ(RowText(run.transcript.keyWaits[0], 0, 0, 30), "Okno terminalu je prilis male.");
    Snapshot menu = run.transcript.keyWaits[1];
    bool menuShown = false;
    for (int row = 0; row < kScreenRows; ++row)
        menuShown = menuShown || SnapshotRow(menu, row).find("Prosim, vyberte typ Vaseho procesoru:") != std::string::npos;
    EXPECT_TRUE(menuShown) << RenderSnapshot(menu);
    EXPECT_EQ(run.transcript.exitCode, 0) << "Esc in the menu";
    ExpectTerminalUntouched(run);
}

// The other ends at the notice: an end signal, and the test run's own end
// on too little free space, which waits for no key.
struct SmallTerminalEnd {
    const char* name;
    const char* script;
    std::vector<std::string> environment;
    int signal;  // sent at the first key wait; 0: none
    int exitCode;
};

void PrintTo(const SmallTerminalEnd& end, std::ostream* out)
{
    *out << end.name;
}

class EndAtTheSizeNotice : public testing::TestWithParam<SmallTerminalEnd> {};

TEST_P(EndAtTheSizeNotice, LeavesTheWindowBlank)
{
    HostRunOptions options;
    options.rows = 24;
    options.promptAfterEnd = "$ ";
    options.environment = GetParam().environment;
    if (GetParam().signal != 0) {
        options.signalAtKeyWait = 0;
        options.signal = GetParam().signal;
    }
    HostRun run = RunScenarioOnHost(ScenarioFromText(GetParam().name, GetParam().script), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.exitSignal, 0);
    EXPECT_EQ(run.transcript.exitCode, GetParam().exitCode);
    ExpectBlankWithThePromptAtTheBottom(run);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndAtTheSizeNotice,
    testing::Values(SmallTerminalEnd{"ViewSigterm", kViewRun, {}, SIGTERM, 255},
                    SmallTerminalEnd{"TestRunSighup", "arg /t\n", {}, SIGHUP, 255},
                    SmallTerminalEnd{"TestRunSigint", "arg /t\n", {}, SIGINT, 255},
                    SmallTerminalEnd{"FreeSpaceFailure", "arg /t\n",
                                     {std::string("LD_PRELOAD=") + KORVANEK_SMALL_DRIVE_LIBRARY}, 0, 1}),
    [](const testing::TestParamInfo<SmallTerminalEnd>& info) { return std::string(info.param.name); });

// The window made smaller while the program waits for a description on a
// pipe that stays open: the notice shows at once, without a key, and the
// keys typed at it are dropped up to the Ctrl-C that ends the program.
class ShrunkWhileReadingStandardInput : public testing::TestWithParam<const char*> {};

void ShrinkTerminalOf(pid_t program)
{
    int terminal = open(("/proc/" + std::to_string(program) + "/fd/2").c_str(), O_RDWR | O_NOCTTY);
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    ioctl(terminal, TIOCSWINSZ, &size);
    close(terminal);
}

TEST_P(ShrunkWhileReadingStandardInput, ShowsTheNoticeAndEndsOnCtrlC)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    HostRunOptions options;
    options.keyWaitTimeoutMs = 5000;
    options.promptAfterEnd = "$ ";
    int reader = ends[0];
    options.inChild = [reader] { dup2(reader, 0); };
    // Key wait 0 is the menu, 1 the wait for standard input.
    options.atKeyWait = [](size_t wait, pid_t program) {
        if (wait == 1) ShrinkTerminalOf(program);
    };
    std::string script = std::string("arg /t\nkeys Enter\nkeys\nkeys ") + GetParam() + "\n";
    HostRun run = RunScenarioOnHost(ScenarioFromText("shrunk", script), options);
    close(ends[0]);
    close(ends[1]);
    ASSERT_EQ(run.fault, "");
    ASSERT_EQ(run.transcript.keyWaits.size(), 3u);
    EXPECT_EQ(RowText(run.transcript.keyWaits[2], 0, 0, 30), "Okno terminalu je prilis male.");
    EXPECT_EQ(run.transcript.exitCode, 255);
    EXPECT_EQ(run.inputLeft, "");
    ExpectBlankWithThePromptAtTheBottom(run);
}

INSTANTIATE_TEST_SUITE_P(KeysAtTheNotice, ShrunkWhileReadingStandardInput, testing::Values("Ctrl-C", "\"x\" Ctrl-C"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "CtrlC" : "KeyThenCtrlC");
                         });

// The 255th character of the description is refused with the PC's beep: a
// BEL on the terminal for each refused key, nothing drawn for it.
TEST(Bell, RefusedDescriptionCharacterRingsTheTerminal)
{
    HostRun run = RunScenarioOnHost(SharedScenario("test_description_past_limit"));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    EXPECT_EQ(run.bells, 6);  // "EFGHIJ"
    EXPECT_EQ(std::count(run.terminalOutput.begin(), run.terminalOutput.end(), '\a'), 6);
}

}  // namespace
