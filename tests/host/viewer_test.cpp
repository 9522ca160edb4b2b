// The view run on a terminal: the viewer screen in its colours, bytes of a
// file that are terminal control codes shown as glyphs and nothing else, and
// the loader's two failure messages.
#include <gtest/gtest.h>
#include "tests/host/e2e_helpers.h"

namespace {

struct CellText {
    int row;
    int column;
    std::string text;
    uint8_t attribute;
};

void ExpectTexts(const Snapshot& screen, const std::vector<CellText>& texts)
{
    for (const CellText& item : texts) {
        EXPECT_EQ(RowText(screen, item.row, item.column, (int)item.text.size()), item.text)
            << "row " << item.row << " column " << item.column;
        for (size_t i = 0; i < item.text.size(); ++i)
            EXPECT_EQ(SnapshotAttribute(screen, item.column + (int)i, item.row), item.attribute)
                << item.text << " at column " << item.column + (int)i << " row " << item.row;
    }
}

// tests/scenarios/data/sample.res: class 4, S3 Trio64 OEM text, VESA 2.0,
// modes 100h 101h 103h 105h 110h-112h.
TEST(Viewer, ShowsTheSampleFileInItsColours)
{
    HostRun run = RunScenarioOnHost(SharedScenario("view"));
    ASSERT_EQ(run.fault, "");
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
    const Snapshot& screen = run.transcript.keyWaits[0];
    // 62 characters: the frame spans columns 7 to 72.
    const std::string title = "Vysledky mereni: Pentium 100, 16 MB RAM, 850 MB HDD, S3 Trio64";
    ExpectTexts(screen, {
                            {2, 9, title, 1},
                            {1, 7, "\xC9\xCD", 7},
                            {1, 71, "\xCD\xBB", 7},
                            {2, 7, "\xBA", 7},
                            {2, 72, "\xBA", 7},
                            {3, 7, "\xC8", 7},
                            {3, 72, "\xBC", 7},
                            {4, 2, "Udany typ CPU: ", 7},
                            {4, 17, "Pentium 1-4", 15},
                            {4, 49, "Video rezimy VESA:", 7},
                            {5, 50, "640x400x256", 2},
                            {7, 50, "800x600x16", 4},
                            {14, 29, "1015 MB", 15},
                            {20, 28, "1242778 jednotek", 15},
                            {22, 22, "S3 Incorporated. Trio64", 15},
                            {23, 2, "Verze VESA BIOSu: ", 7},
                            {23, 20, "2.0", 15},
                            {23, 65, "2048 kB", 15},
                        });
    for (int i = 1; i < kScreenBytes; i += 2) EXPECT_EQ(screen.cells[i] & 0x80, 0) << "cell " << i / 2 << " blinks";
    EXPECT_EQ(run.transcript.exitCode, 0);
    EXPECT_TRUE(IsBlankMode3Screen(run.transcript.finalScreen));
    EXPECT_EQ(run.transcript.finalScreen.cursorColumn, 0);
    EXPECT_EQ(run.transcript.finalScreen.cursorRow, 0);
}

// tests/scenarios/data/control_bytes.res: the description is
// "A" ESC "[31mB" BEL "C" CR "D" LF "E", the OEM text
// "ESC" ESC "[2J" BEL CR LF "X".
TEST(Viewer, ControlBytesOfAFileShowAsGlyphsAndNeverReachTheTerminal)
{
    HostRun run = RunScenarioOnHost(SharedScenario("view_control_bytes"));
    ASSERT_EQ(run.fault, "");
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
    const Snapshot& screen = run.transcript.keyWaits[0];
    const std::string description("A\x1b[31mB\aC\rD\nE");
    const std::string title = "Vysledky mereni: " + description;  // 30 characters from column 25
    ExpectTexts(screen, {
                            {2, 25, title, 1},
                            {22, 22, std::string("ESC\x1b[2J\a\r\nX"), 15},
                        });

    const std::string& sent = run.terminalOutput;
    EXPECT_EQ(sent.find('\a'), std::string::npos) << "a BEL reached the terminal";
    EXPECT_EQ(sent.find("\x1b]"), std::string::npos) << "an OSC (title) sequence reached the terminal";
    EXPECT_EQ(sent.find("A\x1b[31mB"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b[2J\a"), std::string::npos);
    // Every ESC the program sends starts a control sequence of its own.
    for (size_t at = sent.find('\x1b'); at != std::string::npos; at = sent.find('\x1b', at + 1))
        EXPECT_EQ(sent.substr(at + 1, 1), "[") << "ESC not starting a CSI at byte " << at;
    ExpectTerminalUntouched(run);
    EXPECT_EQ(run.scrolledLines, 0);
}

struct LoadFailure {
    const char* name;
    const char* setup;    // scenario lines that lay out the file
    const char* message;  // centred on row 12
};

void PrintTo(const LoadFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class ViewerLoadFailure : public testing::TestWithParam<LoadFailure> {};

TEST_P(ViewerLoadFailure, ShowsItsMessageWaitsForOneKeyAndExitsWith2)
{
    const LoadFailure& failure = GetParam();
    HostRun run = RunScenarioOnHost(ScenarioFromText(failure.name, std::string(failure.setup) + "keys \"x\"\n"));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 2);
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u);
    const Snapshot& screen = run.transcript.keyWaits[0];
    std::string message = failure.message;
    int left = 40 - (int)message.size() / 2 - 1;
    ExpectTexts(screen, {
                            {12, left + 1, message, 4},
                            {11, left - 1, "\xC9\xCD", 7},
                            {12, left - 1, "\xBA", 7},
                            {13, left - 1, "\xC8\xCD", 7},
                            {12, left + (int)message.size() + 2, "\xBA", 7},
                        });
    EXPECT_TRUE(IsBlankMode3Screen(run.transcript.finalScreen));
    ExpectTerminalUntouched(run);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerLoadFailure,
    testing::Values(
        LoadFailure{"Missing", "arg NOFILE.RES\n", "Soubor NOFILE.RES nelze nalezt..."},
        LoadFailure{"Directory", "arg ..\n", "Soubor .. nelze nalezt..."},
        LoadFailure{"Empty", "file EMPTY.RES size 0\narg EMPTY.RES\n", "Soubor EMPTY.RES ma nespravnou velikost!"},
        LoadFailure{"OneByteShort", "file SHORT.RES size 805\narg SHORT.RES\n",
                    "Soubor SHORT.RES ma nespravnou velikost!"},
        LoadFailure{"OneByteLong", "file LONG.RES size 807\narg LONG.RES\n", "Soubor LONG.RES ma nespravnou velikost!"}),
    [](const testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.name); });

}  // namespace
