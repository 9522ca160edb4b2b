// Test runs of the Linux program from end to end: the menu, the description,
// the real probes of this machine and the saved results file, the question
// before a file is replaced, and the ways out that save nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>
#include "tests/host/e2e_helpers.h"

namespace {

const size_t kResultFileBytes = 806;

// The results files a run left: every 806-byte file it was not given.
std::vector<std::string> ResultFiles(const HostRun& run)
{
    std::vector<std::string> names;
    for (const auto& entry : run.transcript.files)
        if (entry.second.size() == kResultFileBytes) names.push_back(entry.first);
    return names;
}

std::string Description(const std::vector<uint8_t>& file)
{
    return std::string(file.begin() + 2, file.begin() + 2 + file[1]);
}

// Eight characters, ".", three: letters, digits, "_" and "." only, with "_"
// eighth as the name is built.
void ExpectResultName(const std::string& name)
{
    ASSERT_EQ(name.size(), 12u) << name;
    EXPECT_EQ(name[8], '.') << name;
    EXPECT_EQ(name[7], '_') << name;
    for (char c : name) EXPECT_TRUE(isalnum((unsigned char)c) || c == '_' || c == '.') << name;
}

// The name a run saves under, from its file's measurements and the seed of
// the time of day it was saved at.
std::string NameFromMeasurements(const std::vector<uint8_t>& file, uint32_t seed)
{
    const uint8_t* block = &file[512];
    uint32_t state = seed;
    auto randomBelow = [&](uint16_t n) {
        state = state * 134775813u + 1;
        return (uint8_t)(((uint64_t)state * n) >> 32);
    };
    std::string name(12, ' ');
    name[0] = (char)(48 + (block[274] & 0x0F));                   // diskCapacity
    name[1] = (char)block[17];                                    // vesaOemName positions 1-3
    name[2] = (char)block[18];
    name[3] = (char)block[19];
    name[4] = (char)(randomBelow(65) + (block[273] & 0x0F));      // high byte of vesaVersion
    name[5] = (char)(48 + (block[3] & 0x08));                     // high byte of xmsTotalKb
    name[6] = (char)(48 + block[0]);                              // detectedCpu
    name[7] = (char)(18 + (block[8] & 0x0F));                     // heapFree
    name[8] = '.';
    name[9] = (char)(48 + block[1]);                              // detectedNpu
    name[10] = (char)block[290];                                  // cpuScore
    name[11] = (char)(randomBelow(97) + (block[286] & 0x0F));     // diskBlockRate
    for (char& c : name)
        if (!isalnum((unsigned char)c) && c != '.') c = '_';
    return name;
}

TEST(TestRun, SavesAResultsFileThatTheViewerShows)
{
    WorkFolder folder;
    HostRunOptions options;
    options.folder = &folder;
    // Down three times from class 4 gives class 3, Up then class 2.
    HostRun run = RunScenarioOnHost(SharedScenario("test_run"), options);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ExpectNoScratchFiles(run);
    ASSERT_EQ(run.transcript.files.size(), 1u);
    ASSERT_EQ(ResultFiles(run).size(), 1u);
    std::string name = ResultFiles(run)[0];
    ExpectResultName(name);
    const std::vector<uint8_t>& file = run.transcript.files[name];
    EXPECT_EQ(file[0], 2);
    EXPECT_EQ(Description(file), "486 DX/33, 8 MB RAM");
    EXPECT_TRUE(IsSavedNameScreen(run.transcript.finalScreen, name)) << RenderSnapshot(run.transcript.finalScreen);

    HostRun view = RunScenarioOnHost(ScenarioFromText("view saved", "arg " + name + "\nkeys \"q\"\n"), options);
    ASSERT_EQ(view.fault, "");
    EXPECT_EQ(view.transcript.exitCode, 0);
    ASSERT_EQ(view.transcript.keyWaits.size(), 1u);
    const Snapshot& screen = view.transcript.keyWaits[0];
    const std::string title = "Vysledky mereni: 486 DX/33, 8 MB RAM";
    EXPECT_EQ(RowText(screen, 2, 40 - (int)title.size() / 2, (int)title.size()), title);
    EXPECT_EQ(RowText(screen, 4, 2, 26), "Udany typ CPU: 80386 SX/DX");
    // What this Linux machine reports as a PC: a 386 or later, 640 KB, a 32 KB heap.
    EXPECT_EQ(RowText(screen, 5, 2, 31), "Zjisteny typ CPU: 80386 a vyssi");
    EXPECT_EQ(RowText(screen, 6, 2, 31), "Zjisteny typ NPU: 80387 a vyssi") << "every x86-64 has its unit";
    EXPECT_EQ(RowText(screen, 10, 2, 33), "Velikost konvencni pameti: 640 kB");
    EXPECT_EQ(RowText(screen, 11, 2, 28), "Volna konvencni pamet: 32 kB");
}

// A file the program creates is its own, whatever the umask: the write
// check passes, and the results file it leaves can be read and written by
// its owner (a umask that took that away made the check fail and left a
// read-only testrwd.tmp in the way of every later run). The umask still
// takes the group's and others' rights.
TEST(TestRun, AnyUmaskLetsTheRunSaveAndLeavesNothingReadOnly)
{
    struct Case {
        mode_t mask;
        mode_t mode;
    } cases[] = {{0000, 0666}, {0022, 0644}, {0222, 0644}, {0277, 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE("umask 0" + std::to_string(c.mask >> 6) + std::to_string((c.mask >> 3) & 7) +
                     std::to_string(c.mask & 7));
        WorkFolder folder;
        HostRunOptions options;
        options.folder = &folder;
        mode_t mask = c.mask;
        options.inChild = [mask] { umask(mask); };
        HostRun escape = RunScenarioOnHost(ScenarioFromText("escape", "arg /t\nkeys Esc\n"), options);
        ASSERT_EQ(escape.fault, "");
        EXPECT_EQ(escape.transcript.exitCode, 0) << "the write check passed";
        EXPECT_TRUE(escape.transcript.files.empty());

        HostRun run = RunScenarioOnHost(SharedScenario("test_run"), options);
        ASSERT_EQ(run.fault, "");
        EXPECT_EQ(run.transcript.exitCode, 0);
        ExpectNoScratchFiles(run);
        ASSERT_EQ(ResultFiles(run).size(), 1u);
        ASSERT_EQ(run.transcript.files.size(), 1u);
        struct stat status;
        ASSERT_EQ(stat((folder.run + "/" + ResultFiles(run)[0]).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
    }
}

// Typed on a UTF-8 terminal, a letter code page 437 lacks is saved as its
// base letter and one it has as its code: "Učebna á" as "Ucebna" and A0h.
TEST(TestRun, TypedLettersCodePage437LacksAreSavedAsTheirBaseLetters)
{
    HostRun run = RunScenarioOnHost(
        ScenarioFromText("ucebna", "arg /t\nkeys Enter\nkeys \"U\\xc4\\x8debna \\xc3\\xa1\" Enter\n"));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ASSERT_EQ(ResultFiles(run).size(), 1u);
    EXPECT_EQ(Description(run.transcript.files[ResultFiles(run)[0]]), "Ucebna \xa0");
}

TEST(TestRun, RedirectedDescriptionIsStoredWithoutEcho)
{
    HostRun run = RunScenarioOnHost(SharedScenario("test_redirected_description"));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ExpectNoScratchFiles(run);
    ASSERT_EQ(ResultFiles(run).size(), 1u);
    EXPECT_EQ(Description(run.transcript.files[ResultFiles(run)[0]]), "P133, 64 MB RAM");
    // The description is never drawn, so an echo is the only way it could
    // reach the terminal; the first example line starts with the same text.
    const std::string& sent = run.terminalOutput;
    const std::string typed = "P133, 64 MB RAM";
    for (size_t at = sent.find(typed); at != std::string::npos; at = sent.find(typed, at + 1))
        EXPECT_EQ(sent.substr(at + typed.size(), 5), ", 2.1") << "echoed at byte " << at;
    EXPECT_EQ(sent.find("second line"), std::string::npos);
}

struct NothingSaved {
    const char* name;
    const char* script;
    int exitCode;
};

void PrintTo(const NothingSaved& end, std::ostream* out)
{
    *out << end.name;
}

class TestRunEnd : public testing::TestWithParam<NothingSaved> {};

TEST_P(TestRunEnd, LeavesNoFile)
{
    HostRun run = RunScenarioOnHost(ScenarioFromText(GetParam().name, GetParam().script));
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, GetParam().exitCode);
    EXPECT_TRUE(run.transcript.files.empty()) << run.transcript.files.begin()->first;
    ExpectTerminalUntouched(run);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TestRunEnd,
    testing::Values(NothingSaved{"EscInTheMenu", "arg /t\nkeys Down Esc\n", 0},
                    // Ctrl-C in the menu is an ordinary key that changes nothing.
                    NothingSaved{"CtrlCInTheMenuThenEsc", "arg /t\nkeys Ctrl-C Esc\n", 0},
                    // Ctrl-C while the description is typed ends the run at once.
                    NothingSaved{"CtrlCInTheDescription", "arg /t\nkeys Enter\nkeys \"abc\" Ctrl-C\n", 255},
                    // Typed behind the description's Enter, Ctrl-C is the next key when the
                    // first probe looks for it: the run ends there.
                    NothingSaved{"CtrlCBehindTheDescription", "arg /t\nkeys Enter\nkeys \"abc\" Enter Ctrl-C\n", 255}),
    [](const testing::TestParamInfo<NothingSaved>& info) { return std::string(info.param.name); });

// With the clock frozen, every run of this machine saves under the same name,
// so the second run finds the first one's file and asks.
class FrozenClock : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(KORVANEK_FAKETIME_LIBRARY).empty()) GTEST_SKIP() << "libfaketime not found (package faketime)";
        options.folder = &folder;
        options.environment = {"FAKETIME=2026-01-01 12:34:56", "FAKETIME_DONT_FAKE_MONOTONIC=1",
                               std::string("LD_PRELOAD=") + KORVANEK_FAKETIME_LIBRARY};
    }

    HostRun RunWithDescription(const std::string& description, const std::string& answer)
    {
        std::string script = "arg /t\nkeys Enter\nkeys \"" + description + "\" Enter\n";
        if (!answer.empty()) script += "keys " + answer + "\n";
        return RunScenarioOnHost(ScenarioFromText(description, script), options);
    }

    WorkFolder folder;
    HostRunOptions options;
};

// 12:34:56.00: seconds in bits 24-31, hundredths 16-23, hours 8-15, minutes 0-7.
const uint32_t kFrozenSeed = 56u << 24 | 0u << 16 | 12u << 8 | 34u;

void ExpectOverwriteQuestion(const Snapshot& screen)
{
    const std::string first = "Soubor se stejnym jmenem pro vysledky jiz existuje";
    const std::string second = "Ma byt prepsan?   A/N ?";
    EXPECT_EQ(RowText(screen, 11, 40 - (int)first.size() / 2, (int)first.size()), first);
    EXPECT_EQ(SnapshotAttribute(screen, 40, 11), 15);
    EXPECT_EQ(RowText(screen, 13, 40 - (int)second.size() / 2, (int)second.size()), second);
    EXPECT_EQ(SnapshotAttribute(screen, 40, 13), 14);
}

TEST_F(FrozenClock, SecondRunAsksNKeepsBothFilesAReplacesIt)
{
    HostRun first = RunWithDescription("first", "");
    ASSERT_EQ(first.fault, "");
    ASSERT_EQ(first.transcript.exitCode, 0);
    ASSERT_EQ(first.transcript.keyWaits.size(), 2u) << "no question without a file of that name";
    ASSERT_EQ(ResultFiles(first).size(), 1u);
    std::string name = ResultFiles(first)[0];
    std::vector<uint8_t> firstFile = first.transcript.files[name];
    EXPECT_EQ(name, NameFromMeasurements(firstFile, kFrozenSeed)) << "name not derived from 12:34:56.00";

    // Keys that are neither A nor N are passed over.
    HostRun kept = RunWithDescription("second", "\"x\" Enter \"N\"");
    ASSERT_EQ(kept.fault, "");
    EXPECT_EQ(kept.transcript.exitCode, 0);
    ASSERT_EQ(kept.transcript.keyWaits.size(), 3u) << RenderTranscript(kept.transcript);
    ExpectOverwriteQuestion(kept.transcript.keyWaits[2]);
    // N keeps the file and saves the new results under a name no file has.
    ASSERT_EQ(kept.transcript.files.size(), 2u) << "the first file and the second run's";
    EXPECT_EQ(kept.transcript.files[name], firstFile);
    std::string second;
    for (const auto& file : kept.transcript.files)
        if (file.first != name) second = file.first;
    ASSERT_EQ(kept.transcript.files[second].size(), kResultFileBytes);
    EXPECT_EQ(Description(kept.transcript.files[second]), "second");
    EXPECT_TRUE(IsSavedNameScreen(kept.transcript.finalScreen, second)) << RenderSnapshot(kept.transcript.finalScreen);
    ExpectNoScratchFiles(kept);
    unlink((folder.run + "/" + second).c_str());

    HostRun replaced = RunWithDescription("third", "\"a\"");
    ASSERT_EQ(replaced.fault, "");
    EXPECT_EQ(replaced.transcript.exitCode, 0);
    ASSERT_EQ(replaced.transcript.keyWaits.size(), 3u);
    ExpectOverwriteQuestion(replaced.transcript.keyWaits[2]);
    ASSERT_EQ(replaced.transcript.files.size(), 1u);
    ASSERT_EQ(replaced.transcript.files[name].size(), kResultFileBytes);
    EXPECT_EQ(Description(replaced.transcript.files[name]), "third");
    ExpectNoScratchFiles(replaced);
    ExpectTerminalUntouched(replaced);
}

// A scratch file that the disk probe cannot remove (a read-only infiled.tmp
// that was there before: its create and its delete are refused): the run
// goes on and saves, and the line after the saved one names it.
TEST_F(FrozenClock, AScratchFileThatStaysIsNamedAfterTheSave)
{
    const std::string path = folder.run + "/infiled.tmp";
    {
        std::ofstream out(path);
        out << "keep";
    }
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    HostRun run = RunWithDescription("kept", "");
    chmod(path.c_str(), 0644);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.transcript.exitCode, 0);
    ASSERT_EQ(ResultFiles(run).size(), 1u);
    std::string name = ResultFiles(run)[0];
    EXPECT_EQ(std::string(run.transcript.files["infiled.tmp"].begin(), run.transcript.files["infiled.tmp"].end()),
              "keep");
    EXPECT_EQ(run.transcript.files.count("outfiled.tmp"), 0u);
    const Snapshot& screen = run.transcript.finalScreen;
    EXPECT_EQ(RowText(screen, 0, 0, 40), (std::string(kSavedLinePrefix) + name).substr(0, 40));
    EXPECT_EQ(RowText(screen, 1, 0, 31), "Soubor infiled.tmp nelze smazat") << RenderSnapshot(screen);
    EXPECT_EQ(screen.cursorRow, 2);
    ExpectTerminalUntouched(run);
}

}  // namespace
