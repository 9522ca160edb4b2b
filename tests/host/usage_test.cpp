// The usage run on a terminal: the text at the top of a cleared screen, one
// key, exit code 0, the text left on the screen with the shell going on
// below it; redirected, exactly the text with CR LF in the file.
#include <gtest/gtest.h>
#include "tests/common/usage_text.h"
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

}  // namespace
