// The usage run on a terminal: the text at the top of a cleared screen, one
// key, exit code 0, the text left on the screen with the shell going on
// below it; redirected, exactly the text with CR LF in the file.
#include <gtest/gtest.h>
#include "tests/common/usage_text.h"
#include "korvanek_version.h"
#include "tests/host/e2e_helpers.h"

namespace {


std::string Padded(const std::string& text)
{
    return text + std::string(kScreenColumns - text.size(), ' ');
}

void ExpectUsageOnRows0To12(const Snapshot& screen)
{
    Snapshot blank = WithBlanksAsSpaces(screen);
    for (int row = 0; row < 13; ++row) EXPECT_EQ(RowText(blank, row), Padded(kUsageLines[row])) << "row " << row;
    for (int i = 0; i < kScreenBytes; i += 2) EXPECT_EQ(screen.cells[i + 1], 7) << "cell " << i / 2;
}

TEST(UsageRun, TextStaysOnTheScreenWithTheShellBelow)
{
    HostRunOptions options;
    options.promptAfterEnd = "$ ";
    HostRun run = RunScenarioOnHost(ScenarioFromText("usage", "keys \"x\"\n"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
    ExpectUsageOnRows0To12(run.transcript.keyWaits[0]);
    for (int row = 13; row < kScreenRows; ++row)
        EXPECT_EQ(RowText(WithBlanksAsSpaces(run.transcript.keyWaits[0]), row), Padded("")) << "row " << row;

    ExpectUsageOnRows0To12(run.transcript.finalScreen);
    EXPECT_EQ(run.transcript.finalScreen.cursorColumn, 0);
    EXPECT_EQ(run.transcript.finalScreen.cursorRow, 13);
    // The shell's prompt lands on row 13 in the terminal's plain colours.
    EXPECT_EQ(RowText(run.promptScreen, 13, 0, 2), "$ ");
    EXPECT_EQ(SnapshotAttribute(run.promptScreen, 0, 13), 7);
    EXPECT_EQ(run.promptScreen.cursorColumn, 2);
    EXPECT_EQ(RowText(WithBlanksAsSpaces(run.promptScreen), 1), Padded(kUsageLines[1]));
    ExpectTerminalUntouched(run);
}

TEST(UsageRun, RedirectedOutputHoldsExactlyTheTextAndTheKeyComesFromTheTerminal)
{
    HostRun run = RunScenarioOnHost(ScenarioFromText("usage_redirected", "stdout file\nkeys Enter\n"));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    EXPECT_EQ(std::string(run.transcript.standardOutput.begin(), run.transcript.standardOutput.end()),
              UsageTextWithCrLf());
    // The program waited for the key on the terminal, whose screen stayed blank.
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
    EXPECT_TRUE(IsBlankMode3Screen(run.transcript.keyWaits[0])) << RenderSnapshot(run.transcript.keyWaits[0]);
    ExpectTerminalUntouched(run);
}

// --help and --version answer on standard output with no terminal at all,
// as a Linux user pipes them; only these two exact words do: anything else
// (and "/?", the usage screen) still needs the terminal.
TEST(InformationOptions, AnswerWithoutATerminal)
{
    const std::string help = "Pouziti: korvanek /T ";
    const struct {
        const char* argument;
        int exitCode;
        std::string standardOutputStart;  // "": nothing on standard output
    } cases[] = {
        {"--help", 0, help},
        {"--version", 0, "korvanek " KORVANEK_VERSION "\n"},
        {"/?", 3, ""},
        {"--HELP", 3, ""},
        {"--help=x", 3, ""},
        {"-h", 3, ""},
    };
    for (const auto& c : cases) {
        DetachedRun run = RunWithoutTerminal(c.argument, 10000);
        ASSERT_FALSE(run.timedOut) << c.argument;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.argument;
        EXPECT_EQ(run.standardOutput.substr(0, c.standardOutputStart.size()), c.standardOutputStart) << c.argument;
        if (c.exitCode == 0) {
            EXPECT_EQ(run.standardError, "") << c.argument;
        } else {
            EXPECT_EQ(run.standardOutput, "") << c.argument;
            EXPECT_NE(run.standardError.find("/dev/tty"), std::string::npos) << c.argument << ": " << run.standardError;
        }
    }
    std::string text = RunWithoutTerminal("--help", 10000).standardOutput;
    EXPECT_NE(text.find("--version"), std::string::npos) << text;
    EXPECT_NE(text.find(KORVANEK_CONTACT_ADDRESS), std::string::npos) << text;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
}

// A standard output that cannot be written is reported, not passed over.
TEST(InformationOptions, FullStandardOutputIsReported)
{
    std::string command = std::string("'") + HostProgramPath() + "' --help >/dev/full 2>&1; echo $?";
    FILE* shell = popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char line[256] = {};
    std::string said;
    while (fgets(line, sizeof line, shell)) said += line;
    pclose(shell);
    EXPECT_EQ(said, "3\n");
}

}  // namespace
