// The program driver: run modes from the first argument, the usage run and
// how each flow leaves the screen.
#include <gtest/gtest.h>
#include "console/console.h"
#include "screen_support.h"
#include "tests/sim/testrun_helpers.h"
#include "tests/common/usage_text.h"

using namespace screen_support;

namespace {

TEST(ProgramDriver, UsageTextLinesAreAsDocumented)
{
    EXPECT_EQ(kUsageLines[2], std::string(44, '-'));
    EXPECT_EQ(std::string(kUsageLines[4]).find("KORVANEK.EXE"), 26u);
    EXPECT_EQ(std::string(kUsageLines[5]).find("KORVANEK.EXE"), 26u);
}

enum class Mode { kUsage, kTest, kView };

// Only "/t" and "/T" start a test run and "/?" shows the usage text; every
// other argument names a file.
TEST(ProgramDriver, FirstArgumentChoosesTheRunMode)
{
    struct Case {
        const char* argument;
        Mode mode;
    } cases[] = {
        {"", Mode::kUsage},  {"/t", Mode::kTest},   {"/T", Mode::kTest},  {"-t", Mode::kView},
        {"/test", Mode::kView}, {"/tt", Mode::kView}, {"t", Mode::kView}, {"T", Mode::kView},
        {"/x", Mode::kView}, {"/", Mode::kView},    {"\\t", Mode::kView}, {"-T", Mode::kView},
        {"/?", Mode::kUsage}, {"/??", Mode::kView},  {"?", Mode::kView},  {"-?", Mode::kView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("argument \"") + c.argument + "\"");
        sim = SimPc{};
        sim.argument = c.argument;
        sim.keyScript = {Keys({'x'})};
        if (c.mode == Mode::kTest) sim.keyScript.clear();  // stop at the CPU class menu
        RunSimulated();
        switch (c.mode) {
        case Mode::kUsage:
            EXPECT_EQ(runState.runMode, kUsageRun);
            EXPECT_EQ(sim.exitCode, 0);
            ASSERT_EQ(sim.transcript.size(), 1u);
            EXPECT_EQ(RowText(sim.transcript[0], 1, 0, 43), kUsageLines[1]);
            break;
        case Mode::kTest:
            EXPECT_EQ(runState.runMode, kTestRun);
            EXPECT_EQ(sim.exitCode, kStillWaiting) << "waiting in the CPU class menu";
            EXPECT_EQ(sim.requestCounts[FileRequest::kOpen], 0) << "no file is loaded";
            EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 1) << "the write-access pre-check ran";
            break;
        case Mode::kView:
            EXPECT_EQ(runState.runMode, kViewRun);
            EXPECT_EQ(sim.exitCode, 2) << "no such file";
            ASSERT_EQ(sim.transcript.size(), 1u);
            ExpectBanner(sim.transcript[0], 12, std::string("Soubor ") + c.argument + " nelze nalezt...", 4, 7);
            break;
        }
    }
}

// The argument is the file name exactly as typed.
TEST(ProgramDriver, ViewRunOpensTheArgumentUnchanged)
{
    for (const char* name : {"-t", "/tt", "Data.Res", "C:\\VYSL\\A.RES"}) {
        SCOPED_TRACE(name);
        sim = SimPc{};
        sim.files[name].bytes = std::vector<uint8_t>(806, 0);
        sim.argument = name;
        sim.keyScript = {Keys({'x'})};
        RunSimulated();
        EXPECT_EQ(sim.exitCode, 0);
        ASSERT_EQ(sim.transcript.size(), 1u);
        EXPECT_EQ(RowText(sim.transcript[0], 2, 32, 17), "Vysledky mereni: ") << "the viewer";
    }
}

// Only the first 255 characters of a longer argument reach the program: such
// a name is no file, and the file of the cut name is not shown for it.
TEST(ProgramDriver, ArgumentLongerThan255CharactersIsNotFound)
{
    std::string name;
    for (int i = 0; i < 300; ++i) name += (char)('A' + i % 26);
    for (size_t length : {255u, 256u, 300u}) {
        SCOPED_TRACE(length);
        sim = SimPc{};
        sim.files[name.substr(0, 255)].bytes = std::vector<uint8_t>(806, 0);
        sim.argument = name.substr(0, length);
        sim.keyScript = {Keys({'x'})};
        RunSimulated();
        ASSERT_EQ(sim.transcript.size(), 1u);
        if (length == 255) {
            EXPECT_EQ(sim.exitCode, 0);
            EXPECT_EQ(RowText(sim.transcript[0], 2, 32, 17), "Vysledky mereni: ") << "the viewer";
            continue;
        }
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_EQ(sim.requestCounts[FileRequest::kOpen], 0) << "no file of the cut name is opened";
        // The banner holds 70 characters of the message: the name as far as it fits.
        ExpectBanner(sim.transcript[0], 12, "Soubor " + name.substr(0, 63), 4, 7);
        EXPECT_TRUE(IsBlankMode3(sim.finalScreen));
    }
}

TEST(ProgramDriver, UsageRunShowsTheTextOnRows0To12AndLeavesIt)
{
    sim = SimPc{};
    sim.keyScript = {Keys({kKeyEscape})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    ASSERT_EQ(sim.transcript.size(), 1u) << "one key awaited";
    for (const Snapshot* s : {&sim.transcript[0], &sim.finalScreen}) {
        for (int row = 0; row < kScreenRows; ++row) {
            std::string line = row < 13 ? kUsageLines[row] : "";
            EXPECT_EQ(RowText(*s, row, 0, 80), line + std::string(80 - line.size(), ' ')) << "row " << row;
            for (int column = 0; column < kScreenColumns; ++column)
                ASSERT_EQ(AttrAt(*s, column, row), 7) << column << "," << row;
        }
        EXPECT_EQ(s->cursorColumn, 0);
        EXPECT_EQ(s->cursorRow, 13);
    }
    EXPECT_TRUE(sim.standardOutput.empty());
    EXPECT_TRUE(sim.keyQueue.empty()) << "the key is read";
}

TEST(ProgramDriver, RedirectedUsageTextGoesByteForByteAndTheScreenStaysBlank)
{
    sim = SimPc{};
    sim.stdoutIsConsole = false;
    sim.keyScript = {Keys({kKeyEnter})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_EQ(std::string(sim.standardOutput.begin(), sim.standardOutput.end()), UsageTextWithCrLf());
    ASSERT_EQ(sim.transcript.size(), 1u) << "the key still comes from the keyboard";
    EXPECT_TRUE(IsBlankMode3(sim.transcript[0])) << RenderSnapshot(sim.transcript[0]);
    EXPECT_TRUE(IsBlankMode3(sim.finalScreen));
}

// The entry drops one key typed ahead; the next one ends the usage wait.
TEST(ProgramDriver, KeysTypedAheadOfTheUsageRun)
{
    for (const KeysAheadCase& c : kKeysAheadOfAMessage) {
        SCOPED_TRACE(std::to_string(c.ahead.size()) + " keys typed ahead");
        sim = SimPc{};
        TypeAhead(c);
        sim.keyScript = {Keys({'x'})};
        RunSimulated();
        EXPECT_EQ(sim.exitCode, 0);
        EXPECT_EQ(sim.transcript.size(), c.keyWaits);
        EXPECT_EQ(sim.keyQueue.size(), c.keysLeft);
        EXPECT_EQ(RowText(sim.finalScreen, 12, 0, 4 + strlen(KORVANEK_CONTACT_ADDRESS)), kUsageLines[12])
            << "the whole text is printed before the wait";
    }
}

// A view run that reaches its end leaves a blank screen, cursor home; a test
// run that saved leaves the saved name on its first row (or the redirected
// output's last line) and nothing else, exit code 0.
TEST(ProgramDriver, ViewAndTestRunsEndOnABlankScreen)
{
    struct Case {
        const char* argument;
        std::vector<KeyBurst> keys;
        bool stdoutRedirected;
    } cases[] = {
        {"R.RES", {Keys({'x'})}, false},
        {"/t", {Keys({kKeyEnter}), Typed("486 DX/33\r")}, false},
        {"/t", {Keys({kKeyEnter}), Typed("486 DX/33\r")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + (c.stdoutRedirected ? " > file" : ""));
        sim = SimPc{};
        sim.files["R.RES"].bytes = std::vector<uint8_t>(806, 0);
        sim.argument = c.argument;
        sim.keyScript = c.keys;
        sim.stdoutIsConsole = !c.stdoutRedirected;
        RunSimulated();
        EXPECT_EQ(sim.exitCode, 0);
        EXPECT_EQ(sim.transcript.size(), c.keys.size());
        std::string saved;
        for (const auto& entry : sim.files)
            if (entry.first != "R.RES") saved = entry.first;
        std::string line = saved.empty() ? "" : "Vysledky ulozeny do souboru " + saved + "\r\n";
        std::string output(sim.standardOutput.begin(), sim.standardOutput.end());
        if (std::string(c.argument) == "R.RES") {
            EXPECT_TRUE(IsBlankMode3(sim.finalScreen)) << RenderSnapshot(sim.finalScreen);
        } else if (c.stdoutRedirected) {
            ASSERT_EQ(saved.size(), 12u);
            EXPECT_TRUE(IsBlankMode3(sim.finalScreen)) << RenderSnapshot(sim.finalScreen);
            ASSERT_GE(output.size(), line.size());
            EXPECT_EQ(output.substr(output.size() - line.size()), line);
        } else {
            ASSERT_EQ(saved.size(), 12u);
            EXPECT_SCREEN_EQ(SavedNameScreen(saved), sim.finalScreen);
        }
    }
}

}  // namespace
