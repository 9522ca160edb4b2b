// The CPU class menu: the whole screen for each class, Up and Down with
// wrap-around, keys that do nothing, Enter and Esc.
#include <gtest/gtest.h>
#include "console/console.h"
#include "testrun/cpu_menu.h"
#include "tests/sim/testrun_helpers.h"

namespace {

const char* const kOptions[4] = {
    "80286 nebo nizsi (8086, 8088, 80186, V10, V20, V30)",
    "80386 (DX, SX, klony)",
    "80486 (SX, DX, DX/2, DX/4, DX/5 OverDrive)",
    "Pentium (Athlon, Duron, Celeron, Cyrix, AMD, Xeon, MMX, III-4)",
};

// The menu as the user should see it with one class highlighted.
Snapshot MenuScreen(int selectedClass)
{
    ScreenPainter painter(false);  // cleared: character 0, attribute 0
    painter.Banner(3, 7, "Prosim, vyberte typ Vaseho procesoru:");
    painter.Text(3, 22, 0x08, "Pokud nespravne urcite typ, muze se nespravne zmerit vykon CPU...");
    painter.Text(3, 24, 0x04, "(ESC pro konec programu, ENTER pro pokracovani)");
    for (int cpuClass = 1; cpuClass <= 4; ++cpuClass) painter.Text(9, 9 + cpuClass, 0x07, kOptions[cpuClass - 1]);
    painter.Text(9, 9 + selectedClass, 0x8F, kOptions[selectedClass - 1]);  // blinking white
    painter.Banner(16, 15, kOptions[selectedClass - 1]);
    return painter.screen;
}

const uint16_t kLeft = 256 + 75;
const uint16_t kRight = 256 + 77;
const uint16_t kHome = 256 + 71;
const uint16_t kF1 = 256 + 59;

class CpuMenuTest : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }

    // Runs the menu with one key per wait, then Enter.
    void RunMenu(const std::vector<uint16_t>& keys)
    {
        for (uint16_t key : keys) sim.keyScript.push_back(Keys({key}));
        sim.keyScript.push_back(Keys({kKeyEnter}));
        RunSimulatedOperation(ChooseCpuClass);
    }
};

TEST_F(CpuMenuTest, UpAndDownMoveTheHighlightWithWrapAround)
{
    struct Case {
        std::vector<uint16_t> keys;
        std::vector<int> classes;  // highlighted at each wait, the last kept
    } cases[] = {
        {{}, {4}},
        {{kKeyUp}, {4, 3}},
        {{kKeyDown}, {4, 1}},
        {{kKeyUp, kKeyUp, kKeyUp, kKeyUp}, {4, 3, 2, 1, 4}},
        {{kKeyDown, kKeyDown, kKeyDown, kKeyDown}, {4, 1, 2, 3, 4}},
        {{kKeyDown, kKeyDown, kKeyUp, kKeyUp, kKeyUp}, {4, 1, 2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        runState.selectedCpuClass = 2;  // nothing is remembered from before
        RunMenu(c.keys);
        EXPECT_EQ(sim.exitCode, kReturned);
        ASSERT_EQ(sim.transcript.size(), c.classes.size());
        for (size_t i = 0; i < c.classes.size(); ++i) EXPECT_SCREEN_EQ(MenuScreen(c.classes[i]), sim.transcript[i]);
        EXPECT_EQ(runState.selectedCpuClass, c.classes.back());
        EXPECT_SCREEN_EQ(ScreenPainter().screen, sim.finalScreen) << "Enter leaves a blank text mode 3 screen";
    }
}

TEST_F(CpuMenuTest, EveryMoveRedrawsTheWholeScreenAndOtherKeysNone)
{
    // A mark on the screen after each snapshot: a redraw wipes it.
    sim.onKeyWait = [](size_t) {
        textScreen.cells[0] = '#';
        textScreen.cells[1] = 0x4E;
    };
    const std::vector<uint16_t> ignored = {kLeft, kRight, 'a', 'Z', '7', kF1, kHome, kKeyCtrlC, ' ', 9};
    std::vector<uint16_t> keys = ignored;
    keys.push_back(kKeyUp);
    RunMenu(keys);
    ASSERT_EQ(sim.transcript.size(), ignored.size() + 2);
    Snapshot marked = MenuScreen(4);
    marked.cells[0] = '#';
    marked.cells[1] = 0x4E;
    EXPECT_SCREEN_EQ(MenuScreen(4), sim.transcript[0]);
    for (size_t i = 1; i <= ignored.size(); ++i) EXPECT_SCREEN_EQ(marked, sim.transcript[i]) << "after key " << ignored[i - 1];
    EXPECT_SCREEN_EQ(MenuScreen(3), sim.transcript.back()) << "Up clears and draws everything again";
    EXPECT_EQ(runState.selectedCpuClass, 3);
}

TEST_F(CpuMenuTest, EscEndsTheRunWithNothingMeasuredOrSaved)
{
    struct Case {
        std::vector<uint16_t> keys;
    } cases[] = {{{kKeyEscape}}, {{kKeyDown, kKeyEscape}}};
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.argument = "/t";
        for (uint16_t key : c.keys) sim.keyScript.push_back(Keys({key}));
        RunSimulated();
        EXPECT_EQ(sim.exitCode, 0);
        EXPECT_EQ(sim.transcript.size(), c.keys.size());
        EXPECT_SCREEN_EQ(ScreenPainter().screen, sim.finalScreen);
        EXPECT_TRUE(sim.files.empty()) << "no results file, and the scratch file is gone";
        EXPECT_TRUE(sim.vbeCalls.empty()) << "no probe ran";
        EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 1) << "only the pre-check's scratch file";
    }
}

}  // namespace
