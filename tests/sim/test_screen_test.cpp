// The description prompt and the progress screen of a test run: the prompt's
// rows and colours, the description read from the console or from redirected
// input, the blinking label of the running probe and the steady labels after.
#include <gtest/gtest.h>
#include "testrun/test_screen.h"
#include "tests/sim/testrun_helpers.h"

namespace {

const char* const kLabels[5] = {"VGA karta", "CPU+NPU", "Konvencni RAM", "XMS pamet", "Pevny disk"};

ScreenPainter PromptScreen()
{
    ScreenPainter painter;
    painter.Banner(2, 1, "Korvanek, Dravolin, Brezovka 2003");
    painter.Text(2, 5, 0x70, "Zadejte prosim popis sveho pocitace:");
    painter.Text(3, 7, 0x0E, "Pr.:");
    painter.Text(9, 7, 0x06, "P133, 64 MB RAM, 2.1 GB HDD, ATi All-in-Wonder 8 MB, Windows 98");
    painter.Text(9, 8, 0x06, "PII 350 MHz, 128 MB RAM, 6 GB HDD, Riva TNT2 32 MB, Windows 98 SE");
    painter.Text(9, 9, 0x06, "486 DX/100, 12 MB RAM, 524 MB HDD, Cirrus 1 MB, Windows 95");
    painter.Text(2, 11, 0x0F, "> ");
    painter.Cursor(4, 11);
    return painter;
}

// The progress screen with `steadyLabels` done and, if fewer than five, the
// next one blinking.
Snapshot ProgressScreen(const std::string& echo, int steadyLabels)
{
    ScreenPainter painter = PromptScreen();
    painter.Echo(4, 11, echo);
    painter.Banner(15, 2, "Prosim, cekejte.. Testuji...");
    painter.Text(3, 22, 0x0C, "Test HDD a CPU muze trvat az nekolik minut ...");
    for (int i = 0; i < steadyLabels; ++i) painter.Text(3, 15 + i, 0x0F, kLabels[i]);
    if (steadyLabels < 5) painter.Text(3, 15 + steadyLabels, 0x8F, kLabels[steadyLabels]);
    int last = steadyLabels < 5 ? steadyLabels : 4;
    painter.Cursor(3 + (int)strlen(kLabels[last]), 15 + last);
    return painter.screen;
}

// The screen at the first file request of the disk probe.
Snapshot screenDuringDiskProbe;
int fileRequestsSeen;

void NoteScreenAtFirstFileRequest(FileRequest)
{
    if (fileRequestsSeen++ == 0) screenDuringDiskProbe = TakeSnapshot();
}

std::string Description()
{
    return std::string((const char*)runState.machineDescription.chars, runState.machineDescription.length);
}

std::string Pattern(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i) text += (char)('A' + i % 26);
    return text;
}

class TestScreenTest : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }

    void RunScreen()
    {
        runState.selectedCpuClass = 4;
        fileRequestsSeen = 0;
        sim.onFileRequest = NoteScreenAtFirstFileRequest;
        RunSimulatedOperation(RunTestScreen);
    }
};

TEST_F(TestScreenTest, ConsoleDescriptionIsEchoedAndStoredUpTo254Characters)
{
    struct Case {
        const char* what;
        std::string typed;
        std::string stored;
    } cases[] = {
        {"Enter at once", "", ""},
        {"a short line", "P5 100 MHz, 16 MB", "P5 100 MHz, 16 MB"},
        {"254 characters, kept whole", Pattern(254), Pattern(254)},
        {"300 characters: the line input takes 254", Pattern(300), Pattern(254)},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.keyScript = {Typed(c.typed + "\r")};
        RunScreen();
        EXPECT_EQ(sim.exitCode, kReturned) << c.what;
        ASSERT_EQ(sim.transcript.size(), 1u) << c.what << ": one wait, for the description";
        EXPECT_SCREEN_EQ(PromptScreen().screen, sim.transcript[0]);
        EXPECT_EQ(Description(), c.stored) << c.what;
        EXPECT_EQ(runState.machineDescription.chars[254], 0) << c.what;
        // The echo keeps the light grey of the cells it lands on.
        EXPECT_SCREEN_EQ(ProgressScreen(c.stored, 4), screenDuringDiskProbe);
        EXPECT_SCREEN_EQ(ProgressScreen(c.stored, 5), sim.finalScreen);
        EXPECT_EQ(runState.textAttribute, 0x0F) << c.what << ": white on black at the end";
        EXPECT_TRUE(sim.keyQueue.empty()) << c.what << ": the rest of the line is consumed";
    }
}

TEST_F(TestScreenTest, RedirectedDescriptionIsTheFirstLineWithoutEcho)
{
    struct Case {
        const char* what;
        std::string input;
        std::string stored;
        std::string left;  // what a later read would get
        bool staysOpen = false;  // the writer keeps the stream open after its bytes
    } cases[] = {
        {"CR LF", "486 DX2\r\nsecond line", "486 DX2", "second line"},
        {"LF alone is a character, as on DOS", "486 DX2\nVGA\r\nnext", "486 DX2\nVGA", "next"},
        {"Ctrl-Z", "486 DX2\x1A" "after", "486 DX2", "after"},
        {"end of input without a line end", "486 DX2", "486 DX2", ""},
        {"an empty line", "\r\nsecond line", "", "second line"},
        {"no input at all", "", "", ""},
        {"254 characters", Pattern(254) + "\r\nnext", Pattern(254), "next"},
        {"300 characters: the rest goes with the line end", Pattern(300) + "\r\nnext", Pattern(254), "next"},
        {"CR before another byte: only a line feed joins the line end", "486 DX2\rnext", "486 DX2", "next"},
        // The byte after CR is not waited for: the run goes on at once.
        {"CR, then nothing yet from a writer that keeps the stream open", "486 DX2\r", "486 DX2", "", true},
        {"CR LF from a writer that keeps the stream open", "486 DX2\r\n", "486 DX2", "", true},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.stdinIsConsole = false;
        sim.standardInput = BytesOf(c.input);
        sim.stdinStaysOpen = c.staysOpen;
        RunScreen();
        EXPECT_EQ(sim.exitCode, kReturned) << c.what;
        EXPECT_TRUE(sim.transcript.empty()) << c.what << ": no key wait";
        EXPECT_EQ(Description(), c.stored) << c.what;
        EXPECT_EQ(TextOf(sim.standardInput), c.left) << c.what;
        EXPECT_SCREEN_EQ(ProgressScreen("", 5), sim.finalScreen);
    }
}

TEST_F(TestScreenTest, LineEndsToStandardOutputLeaveTheScreenUnchanged)
{
    for (bool stdoutIsConsole : {true, false}) {
        ResetSimulatedPc();
        sim.stdoutIsConsole = stdoutIsConsole;
        sim.keyScript = {Typed("Abc\r")};
        RunScreen();
        EXPECT_SCREEN_EQ(ProgressScreen("Abc", 4), screenDuringDiskProbe);
        EXPECT_SCREEN_EQ(ProgressScreen("Abc", 5), sim.finalScreen);
        EXPECT_EQ(TextOf(sim.standardOutput), stdoutIsConsole ? "" : "\r\n\r\n");
    }
}

TEST_F(TestScreenTest, ProbesFillTheirFieldsBehindTheProgressScreen)
{
    sim.keyScript = {Typed("x\r")};
    sim.vesaPresent = true;
    StoreU16(sim.vesaControllerInfo + 0x12, 16);
    sim.xmsInstallCheck = 0x80;
    sim.xmsTotalKb = 31744;
    RunScreen();
    EXPECT_EQ(sim.vbeCalls[0x4F01], 256);
    EXPECT_EQ(MeasurementS32(kVideoMemoryKbOffset), 1024);
    EXPECT_EQ(MeasurementS32(kCpuScoreOffset), 402651148 / 25 / 18);  // 24 ticks: D = 25
    EXPECT_EQ(MeasurementU16(kBaseMemoryKbOffset), 640);
    EXPECT_EQ(MeasurementU16(kXmsTotalKbOffset), 31744);
    EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), 5242880);
    EXPECT_TRUE(sim.files.empty());
}

// While each probe works, the labels before it are steady, its own blinks,
// and the later ones are not drawn yet.
TEST_F(TestScreenTest, EachProbeLabelBlinksWhileItsProbeRuns)
{
    static std::vector<std::pair<std::string, Snapshot>> seen;
    seen.clear();
    sim.keyScript = {Typed("x\r")};
    sim.onProbeService = [](const char* probe) {
        if (seen.empty() || seen.back().first != probe) seen.emplace_back(probe, TakeSnapshot());
    };
    RunScreen();
    const char* const kOrder[5] = {"vesa", "cpu", "memory", "xms", "disk"};
    ASSERT_EQ(seen.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seen[i].first, kOrder[i]);
        EXPECT_SCREEN_EQ(ProgressScreen("x", i), seen[i].second);
    }
}

// Ctrl-C while the disk probe works on its files ends the run at once: the
// screen stays as it was and the scratch files are left.
TEST_F(TestScreenTest, CtrlCDuringTheDiskProbeEndsTheRunWith255)
{
    sim.keyScript = {Typed("x\r")};
    sim.breakAtFileRequest = 100;
    RunScreen();
    EXPECT_EQ(sim.exitCode, 255);
    EXPECT_SCREEN_EQ(ProgressScreen("x", 4), sim.finalScreen);
    EXPECT_EQ(sim.files.count("infiled.tmp"), 1u);
    EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), 0) << "no rate is stored";
}

// Ctrl-C (character 3) and Ctrl-Break (the BIOS word 0000h) while the
// description is typed both end the run at once.
TEST_F(TestScreenTest, CtrlCOrCtrlBreakInTheDescriptionEndsTheRunWith255)
{
    for (BiosKey breakKey : {BiosKeyFor(3), BiosKey(0)}) {
        ResetSimulatedPc();
        sim.argument = "/t";
        KeyBurst typed = Typed("ab");
        typed.keys.push_back(breakKey);
        sim.keyScript = {Keys({13}), typed};
        RunSimulated();
        EXPECT_EQ(sim.exitCode, 255) << breakKey;
        ASSERT_EQ(sim.transcript.size(), 2u);
        EXPECT_SCREEN_EQ(PromptScreen().screen, sim.transcript[1]) << "the prompt after the menu's reset";
        ScreenPainter painter = PromptScreen();
        painter.Echo(4, 11, "ab^C");
        painter.Cursor(0, 12);
        EXPECT_SCREEN_EQ(painter.screen, sim.finalScreen) << "the screen is left as it is";
        EXPECT_TRUE(sim.vbeCalls.empty()) << "nothing is measured";
        EXPECT_TRUE(sim.files.empty()) << "nothing is saved";
    }
}

}  // namespace
