// KORVANEK.EXE in headless DOSBox: the shared scenarios give the same
// screens as on the simulated PC, the Ctrl-Break and critical error handlers
// answer the interrupts the feeder raises, and a test run there measures
// DOSBox's own machine (also on drives of 2 GB and more). The KeyFeeder tests check the harness itself with
// KEYTEST.COM and need no KORVANEK.EXE.
#include <gtest/gtest.h>
#include <errno.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>
#include <algorithm>
#include <set>
#include "state/run_state.h"
#include "platform/sim/sim_pc.h"
#include "results/saving.h"
#include "tests/common/sim_scenario.h"
#include "tests/common/usage_text.h"
#include "tests/dos/dosbox_runner.h"

namespace {

const char kProgramPath[] = KORVANEK_DOS_EXE;

#define SKIP_WITHOUT_PROGRAM()                                                                  \
    if (access(kProgramPath, R_OK) != 0)                                                        \
    GTEST_SKIP() << kProgramPath << " is missing: `make dos` builds it (`make test` does too)"

Scenario ScenarioFromText(const std::string& text)
{
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(text, KORVANEK_SCENARIO_DIR, &scenario, &error)) << error;
    return scenario;
}

DosBoxRun RunProgram(const Scenario& scenario)
{
    return RunScenarioInDosBox(scenario, DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
}

DosBoxRun RunKeyTest(const Scenario& scenario)
{
    return RunScenarioInDosBox(scenario, DosBoxSetupFromEnvironment(KORVANEK_KEYTEST_COM, KORVANEK_FEEDER_COM));
}

std::string Row(const Snapshot& snapshot, int row)
{
    std::string text = SnapshotRow(snapshot, row);
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

// The one results file a test run left.
std::vector<uint8_t> ResultFileOf(const Scenario& scenario, const Transcript& transcript, std::string* name)
{
    std::set<std::string> added = AddedFiles(scenario, transcript);
    if (added.size() != 1) {
        ADD_FAILURE() << added.size() << " files added by the run";
        return {};
    }
    *name = *added.begin();
    return DosFileNames(transcript.files)[*name];
}

// ---- the harness on its own ----------------------------------------------

// KEYTEST.COM prints "A?", reads a key (INT 16h AH=00h), polls AH=01h for a
// second one, reads a DOS line (INT 21h AH=0Ah), prints it in brackets and
// the time of day, and exits with the first key's character code.
TEST(KeyFeeder, MeetsEveryWayOfWaitingForAKey)
{
    DosBoxRun run = RunKeyTest(ScenarioFromText("keys \"x\"\nkeys \"y\"\nkeys \"hi\" Enter\n"));
    ASSERT_TRUE(run.completed) << run.error;
    const Transcript& t = run.transcript;
    ASSERT_EQ(t.keyWaits.size(), 3u) << RenderTranscript(t);
    struct Wait {
        const char* row0;
        int cursorColumn;
    } waits[] = {
        {"A?", 2},            // a read with no key waiting
        {"A?x.......", 10},   // the 8th check without a key: 7 dots before it
        {"A?x.......y", 11},  // DOS line input reads through INT 16h too
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Row(t.keyWaits[i], 0), waits[i].row0) << "wait " << i + 1;
        EXPECT_EQ(t.keyWaits[i].cursorColumn, waits[i].cursorColumn) << "wait " << i + 1;
        EXPECT_EQ(t.keyWaits[i].cursorRow, 0) << "wait " << i + 1;
    }
    // DOS echoes Enter as CR alone, so the line and the fixed time of day
    // overwrite row 0 from column 0.
    EXPECT_EQ(Row(t.finalScreen, 0), "[hi]12:34:56.78");
    EXPECT_EQ(t.exitCode, 'x');
}

TEST(KeyFeeder, KeysTypedAheadAreReadBeforeAnyWait)
{
    DosBoxRun run = RunKeyTest(ScenarioFromText("ahead \"q\" \"r\"\nkeys \"ok\" Enter\n"));
    ASSERT_TRUE(run.completed) << run.error;
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u) << RenderTranscript(run.transcript);
    EXPECT_EQ(Row(run.transcript.keyWaits[0], 0), "A?qr") << "no dot: the second key was waiting";
    EXPECT_EQ(run.transcript.exitCode, 'q');
}

// A wait the script has no keys for ends the program there, also inside
// DOSBox's own line input, and the screen of that wait is the last one.
TEST(KeyFeeder, EndsTheProgramAtAWaitWithoutKeys)
{
    struct Case {
        const char* script;
        size_t waits;
        const char* lastRow0;
    } cases[] = {
        {"", 1, "A?"},
        {"keys \"x\"\n", 2, "A?x......."},
        {"keys \"x\"\nkeys \"y\"\n", 3, "A?x.......y"},
        {"keys \"x\"\nkeys \"y\"\nkeys \"abc\"\n", 4, "A?x.......yabc"},
    };
    for (const Case& c : cases) {
        DosBoxRun run = RunKeyTest(ScenarioFromText(c.script));
        ASSERT_TRUE(run.completed) << c.script << run.error;  // a hung DOSBox is killed and fails here
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, kWaitingForKey) << c.script;
        ASSERT_EQ(t.keyWaits.size(), c.waits) << c.script << RenderTranscript(t);
        EXPECT_EQ(Row(t.finalScreen, 0), c.lastRow0) << c.script;
        EXPECT_EQ(RenderSnapshot(t.finalScreen), RenderSnapshot(t.keyWaits.back())) << c.script;
    }
}

TEST(KeyFeeder, NotesEveryExitCode)
{
    for (int code : {0, 1, 127, 200, 255}) {
        char script[64];
        snprintf(script, sizeof script, "keys \"\\x%02X\"\nkeys \"y\"\nkeys Enter\n", code);
        DosBoxRun run = RunKeyTest(ScenarioFromText(script));
        ASSERT_TRUE(run.completed) << run.error;
        EXPECT_EQ(run.transcript.exitCode, code);
    }
}

// The feeder's record of INT 21h requests, with AH=09h (print) answered by
// the feeder itself: KEYTEST's prompt never reaches the screen, and the
// record holds its requests in order (the feeder's own at the key waits
// left out): the print with the feeder's error, every character of AH=02h,
// the line input between "y" and "[".
TEST(KeyFeeder, RecordsTheRequestsAndAnswersOneFunctionWithAnError)
{
    Scenario scenario = ScenarioFromText("keys \"x\"\nkeys \"y\"\nkeys \"hi\" Enter\n");
    DosBoxSetup setup = DosBoxSetupFromEnvironment(KORVANEK_KEYTEST_COM, KORVANEK_FEEDER_COM);
    setup.traceDosRequests = true;
    setup.failDosFunction = 0x09;
    setup.failDosCode = 5;
    DosBoxRun run = RunScenarioInDosBox(scenario, setup);
    ASSERT_TRUE(run.completed) << run.error;
    ASSERT_EQ(run.transcript.keyWaits.size(), 3u) << RenderTranscript(run.transcript);
    EXPECT_EQ(Row(run.transcript.keyWaits[0], 0), "") << "no prompt";
    EXPECT_EQ(run.transcript.exitCode, 'x');

    const std::vector<DosRequest>& requests = run.dosRequests;
    ASSERT_FALSE(requests.empty());
    const DosRequest& print = requests[0];
    EXPECT_EQ(print.function, 0x09);
    EXPECT_TRUE(print.answeredByFeeder && print.carry);
    EXPECT_EQ(print.resultAx, 5);
    EXPECT_EQ(print.text.substr(0, 3), "A?$") << "the string at DS:DX";
    std::string shown, order;
    size_t i = 1;
    for (; i < requests.size() && (requests[i].function == 0x02 || requests[i].function == 0x0A); ++i) {
        EXPECT_FALSE(requests[i].answeredByFeeder);  // (CF means nothing after these two)
        if (requests[i].function == 0x02) shown += (char)(requests[i].dx & 0xFF);
        order += requests[i].function == 0x02 ? "c" : "L";
    }
    EXPECT_EQ(shown, "x.......y[hi]12:34:56.78");
    EXPECT_EQ(order, "ccccccccc" "L" "ccccccccccccccc");
    // Then the requests of FEEDER /D, a program of its own, and of FEEDER /T.
    ASSERT_LT(i, requests.size());
    EXPECT_EQ(requests.back().function, 0x35) << "FEEDER /T asks for the INT 21h vector";
}

// ---- KORVANEK.EXE against the simulated PC --------------------------------

// Everything a user sees must be equal on both PCs. The files too, except
// that a test run's results file differs: its name and contents come from
// the measurements, and the simulated PC is not DOSBox's machine.
void ExpectSameAsSim(const Scenario& scenario, const Transcript& dos, const Transcript& sim)
{
    EXPECT_EQ(CheckSavedLine(scenario, dos), "") << RenderSnapshot(dos.finalScreen);
    // The saved name comes from the measurements; everything else must agree.
    Transcript dosMasked = WithSavedNameMasked(dos), simMasked = WithSavedNameMasked(sim);
    EXPECT_EQ(RenderTranscript(dosMasked), RenderTranscript(simMasked)) << "first DOSBox, then the simulated PC";
    EXPECT_EQ(dos.exitCode, scenario.expectedExit);
    EXPECT_EQ(std::string(dosMasked.standardOutput.begin(), dosMasked.standardOutput.end()),
              std::string(simMasked.standardOutput.begin(), simMasked.standardOutput.end()));
    std::set<std::string> simAdded = AddedFiles(scenario, sim), dosAdded = AddedFiles(scenario, dos);
    EXPECT_EQ(dosAdded.size(), simAdded.size());
    std::map<std::string, std::vector<uint8_t>> dosFiles = DosFileNames(dos.files), simFiles = DosFileNames(sim.files);
    for (const auto& entry : simFiles) {
        if (simAdded.count(entry.first)) continue;
        ASSERT_TRUE(dosFiles.count(entry.first)) << entry.first << " is missing after the DOSBox run";
        EXPECT_TRUE(dosFiles[entry.first] == entry.second) << entry.first << " differs";
    }
    if (simAdded.empty() && !dosAdded.empty()) ADD_FAILURE() << *dosAdded.begin() << " left by the DOSBox run only";
}

class DosScenario : public testing::TestWithParam<std::string> {};

TEST_P(DosScenario, ShowsWhatTheSimulatedPcShows)
{
    SKIP_WITHOUT_PROGRAM();
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(LoadScenario(GetParam(), &scenario, &error)) << error;
    DosBoxRun run = RunProgram(scenario);
    ASSERT_TRUE(run.completed) << run.error;
    ExpectSameAsSim(scenario, run.transcript, RunScenarioOnSim(scenario));
    EXPECT_EQ(SavedDescriptionFault(scenario, run.transcript), "");
}

INSTANTIATE_TEST_SUITE_P(Shared, DosScenario, testing::ValuesIn(ListScenarios(KORVANEK_SCENARIO_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) { return ScenarioTestName(info.param); });

TEST(DosUsage, RedirectedOutputHoldsTheThirteenLines)
{
    SKIP_WITHOUT_PROGRAM();
    DosBoxRun run = RunProgram(ScenarioFromText("stdout file\nkeys Enter\n"));
    ASSERT_TRUE(run.completed) << run.error;
    const Transcript& t = run.transcript;
    EXPECT_EQ(std::string(t.standardOutput.begin(), t.standardOutput.end()), UsageTextWithCrLf());
    ASSERT_EQ(t.keyWaits.size(), 1u);
    EXPECT_EQ(Row(t.keyWaits[0], 0), "") << "nothing of the text reaches the screen";
    EXPECT_EQ(t.exitCode, 0);
}

// A results file that the simulated PC's test run wrote shows on DOS as it
// shows on the simulated PC.
TEST(DosView, ShowsAResultsFileTheSimulatedPcWrote)
{
    SKIP_WITHOUT_PROGRAM();
    Scenario testRun = ScenarioFromText("arg /t\nkeys Enter\nkeys \"P166 MMX, 32 MB\" Enter\n");
    std::string name;
    std::vector<uint8_t> bytes = ResultFileOf(testRun, RunScenarioOnSim(testRun), &name);
    ASSERT_EQ(bytes.size(), 806u);

    Scenario view;
    view.argument = "SIM.RES";
    view.files.push_back(ScenarioFile{"SIM.RES", bytes, false});
    view.keyWaits.push_back({ScenarioKey{0x1071, "q"}});
    DosBoxRun run = RunProgram(view);
    ASSERT_TRUE(run.completed) << run.error;
    ExpectSameAsSim(view, run.transcript, RunScenarioOnSim(view));
}

// A read-only results file is opened for reading only (INT 21h AH=3Dh,
// AL=0) and shown as the simulated PC shows it.
TEST(DosView, ReadOnlyFileIsShown)
{
    SKIP_WITHOUT_PROGRAM();
    Scenario scenario = ScenarioFromText(
        "file SAMPLE.RES from data/sample.res\nreadonly SAMPLE.RES\narg SAMPLE.RES\nkeys \"x\"\nexpect-exit 0\n");
    DosBoxRun run = RunProgram(scenario);
    ASSERT_TRUE(run.completed) << run.error;
    ASSERT_EQ(run.transcript.keyWaits.size(), 1u) << RenderTranscript(run.transcript);
    EXPECT_EQ(Row(run.transcript.keyWaits[0], 4).substr(2, 13), "Udany typ CPU");
    ExpectSameAsSim(scenario, run.transcript, RunScenarioOnSim(scenario));
}

// ---- the DOS version -----------------------------------------------------------

// Before anything else reaches DOS the program asks its version (INT 21h
// AH=30h): a DOS before 3.0 gets one line and the end, exit code 2 from DOS
// 2.0 on (DOS 1.x knows no exit code), and the screen is not touched: no
// mode set, so the line stands below what DOSBox had shown.
TEST(DosVersion, BeforeDos3TheProgramSaysSoAndEnds)
{
    SKIP_WITHOUT_PROGRAM();
    const char kLine[] = "Program vyzaduje DOS 3.0 nebo novejsi";
    struct Case {
        const char* version;
        int exitCode;
        bool refused;
    } cases[] = {{"2 11", 2, true}, {"1 25", 0, true}, {"3 0", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
        setup.dosVersion = c.version;
        setup.traceDosRequests = true;
        Scenario scenario = ScenarioFromText("arg /t\nkeys Esc\n");
        DosBoxRun run = RunScenarioInDosBox(scenario, setup);
        ASSERT_TRUE(run.completed) << run.error;
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, c.exitCode);
        EXPECT_TRUE(t.files.empty()) << "nothing written";
        // The version is the program's first request. Before DOS 3.0 the
        // line is its only other one (the end, AH=4Ch or INT 20h, is not
        // recorded; the feeder's own requests for the final screen follow):
        // no memory resize, vector, allocation or drive request reached DOS.
        std::vector<int> functions;
        for (const DosRequest& r : run.dosRequests) functions.push_back(r.function);
        std::string trace = ::testing::PrintToString(functions);
        ASSERT_GE(functions.size(), 2u);
        EXPECT_EQ(functions[0], 0x30) << trace;
        for (int setUp : {0x4A, 0x25, 0x48, 0x36}) {
            bool made = std::find(functions.begin(), functions.end(), setUp) != functions.end();
            EXPECT_EQ(made, !c.refused) << "AH=" << std::hex << setUp << ": " << trace;
        }
        if (c.refused) EXPECT_EQ(functions[1], 0x09) << trace;
        std::string screen = RenderSnapshot(t.finalScreen);
        if (!c.refused) {
            ASSERT_EQ(t.keyWaits.size(), 1u) << "DOS 3.0 runs the program: its menu";
            EXPECT_EQ(screen.find(kLine), std::string::npos);
            continue;
        }
        EXPECT_TRUE(t.keyWaits.empty()) << RenderTranscript(t);
        EXPECT_NE(screen.find(kLine), std::string::npos) << screen;
        // The mode was not set again: rows of DOSBox's own text stay above the line.
        int lineRow = -1, textRows = 0;
        for (int row = 0; row < kScreenRows; ++row) {
            std::string text = Row(t.finalScreen, row);
            if (text == kLine) lineRow = row;
            else if (lineRow < 0 && !text.empty()) ++textRows;
        }
        EXPECT_GE(lineRow, 1) << screen;
        EXPECT_GE(textRows, 1) << "the screen was cleared";
    }
    // Redirected, the line goes to the file with its CR LF.
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
    setup.dosVersion = "2 11";
    DosBoxRun run = RunScenarioInDosBox(ScenarioFromText("arg /t\nstdout file\n"), setup);
    ASSERT_TRUE(run.completed) << run.error;
    EXPECT_EQ(std::string(run.transcript.standardOutput.begin(), run.transcript.standardOutput.end()),
              std::string(kLine) + "\r\n");
    EXPECT_EQ(run.transcript.exitCode, 2);
}

// ---- the program-wide handlers ----------------------------------------------
// DOSBox never raises INT 23h or INT 24h itself: the feeder does, at a key
// wait, for the marker words of the key script.

// Ctrl-Break ends the program with exit code 255 and leaves the screen as
// it is, at the menu's own key read and in the description's line input.
// The simulated PC, given the same keys without the break, waits at that
// point: its last screen is the one DOS must leave.
TEST(DosHandlers, BreakEndsTheProgramWith255AndLeavesTheScreen)
{
    SKIP_WITHOUT_PROGRAM();
    struct Case {
        const char* keysBefore;  // the scenario up to the break
        const char* where;
    } cases[] = {
        {"arg /t\nkeys Down", "CPU class menu"},
        {"arg /t\nkeys Enter\nkeys \"ab\"", "description"},
    };
    for (const Case& c : cases) {
        Scenario scenario = ScenarioFromText(std::string(c.keysBefore) + " Break\n");
        ASSERT_EQ(scenario.keyWaits.back().back().biosKey, kFeederBreakWord);
        DosBoxRun run = RunProgram(scenario);
        ASSERT_TRUE(run.completed) << c.where << run.error;
        Transcript sim = RunScenarioOnSim(ScenarioFromText(std::string(c.keysBefore) + "\n"));
        ASSERT_EQ(sim.exitCode, kWaitingForKey);
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, 255) << c.where;
        ASSERT_EQ(t.keyWaits.size() + 1, sim.keyWaits.size()) << c.where << RenderTranscript(t);
        for (size_t i = 0; i < t.keyWaits.size(); ++i)
            EXPECT_EQ(RenderSnapshot(t.keyWaits[i]), RenderSnapshot(sim.keyWaits[i])) << c.where << ", wait " << i + 1;
        EXPECT_EQ(RenderSnapshot(t.finalScreen), RenderSnapshot(sim.finalScreen)) << c.where;
        EXPECT_TRUE(t.files.empty()) << c.where << ": nothing is saved";
    }
}

// A critical error fails the request (AL = 3) without a prompt, and the
// program goes on: Esc after it leaves the menu as usual.
TEST(DosHandlers, CriticalErrorFailsTheRequestWithoutAPrompt)
{
    SKIP_WITHOUT_PROGRAM();
    Scenario scenario = ScenarioFromText("arg /t\nkeys Esc\n");
    std::vector<ScenarioKey>& burst = scenario.keyWaits[0];
    burst.insert(burst.begin(), ScenarioKey{kFeederCriticalErrorWord, ""});
    DosBoxRun run = RunProgram(scenario);
    ASSERT_TRUE(run.completed) << run.error;
    const Transcript& t = run.transcript;
    ASSERT_EQ(run.criticalErrors.size(), 1u) << RenderTranscript(t);
    EXPECT_EQ(run.criticalErrors[0].answer, 3) << "fail";
    ASSERT_EQ(t.keyWaits.size(), 1u) << "no key is asked for" << RenderTranscript(t);
    Snapshot before = t.keyWaits[0], after = run.criticalErrors[0].screen;
    after.cursorColumn = before.cursorColumn;
    after.cursorRow = before.cursorRow;
    EXPECT_EQ(RenderSnapshot(after), RenderSnapshot(before)) << "nothing is written on the screen";
    EXPECT_EQ(t.exitCode, 0);
}

// ---- a test run measures DOSBox's machine ----------------------------------

const char kTestRun[] = "arg /t\nkeys Enter\nkeys \"DOSBox 0.74, S3 Trio64\" Enter\n";

// A test run on a fresh drive and the one results file it saved.
struct SavedRun {
    DosBoxRun run;
    std::string name;
    std::vector<uint8_t> bytes;  // empty when the run saved no single file
};

SavedRun SaveTestRun(const DosBoxSetup& setup)
{
    SavedRun saved;
    Scenario first = ScenarioFromText(kTestRun);
    saved.run = RunScenarioInDosBox(first, setup);
    if (!saved.run.completed) {
        ADD_FAILURE() << saved.run.error;
        return saved;
    }
    EXPECT_EQ(saved.run.transcript.exitCode, 0) << RenderTranscript(saved.run.transcript);
    first.expectSaved = true;
    EXPECT_EQ(CheckSavedLine(first, saved.run.transcript), "") << RenderSnapshot(saved.run.transcript.finalScreen);
    saved.bytes = ResultFileOf(first, saved.run.transcript, &saved.name);
    return saved;
}

// The screen a run that saved nothing ends on: the saved run's final screen
// without its saved-name line, the cursor home.
Snapshot WithoutSavedName(Snapshot screen)
{
    for (int column = 0; column < kScreenColumns; ++column) {
        screen.cells[column * 2] = ' ';
        screen.cells[column * 2 + 1] = 7;
    }
    screen.cursorColumn = 0;
    screen.cursorRow = 0;
    return screen;
}

// The score constants by the class chosen in the menu.
const int32_t kScoreConstant[5] = {0, 469771279, 402660369, 335546377, 402651148};
// At `cycles=fixed 50000` the busy loop (about 134.2 million instructions)
// lasts 48.87 ticks, so the tick count moves 48 or 49 times across it,
// depending on where within a tick it starts.
const int32_t kBusyLoopTicksAt50000[2] = {48, 49};
// DOSBox's drive space of a mounted folder, whatever the host disk holds:
// 127 sectors of 512 bytes a cluster, 16,383 clusters, 4,031 of them free.
const int32_t kDosBoxCapacityBytes = 127 * 512 * 16383;
const int32_t kDosBoxFreeBytes = 127 * 512 * 4031;
// DOSBox's XMS at memsize=16: all of it free, in one block.
const uint16_t kDosBoxXmsFreeKb = 15168;

TEST(DosTestRun, ResultsFileHoldsDosBoxFigures)
{
    SKIP_WITHOUT_PROGRAM();
    SavedRun saved = SaveTestRun(DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
    const std::string& name = saved.name;
    const std::vector<uint8_t>& file = saved.bytes;
    ASSERT_EQ(file.size(), 806u) << name;

    uint8_t cpuClass = file[0];
    ASSERT_GE(cpuClass, 1);
    ASSERT_LE(cpuClass, 4);
    EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 2 + file[1]), "DOSBox 0.74, S3 Trio64");
    const uint8_t* m = file.data() + 512;
    EXPECT_EQ(m[kDetectedCpuOffset], 2) << "DOSBox is a 386 or later";
    EXPECT_EQ(m[kDetectedNpuOffset], 2) << "DOSBox's unit compares as an 80387 does";
    EXPECT_EQ(LoadU16(m + kXmsTotalKbOffset), kDosBoxXmsFreeKb) << "DOSBox's XMS driver, DX of function 08h";
    EXPECT_EQ(LoadU16(m + kXmsLargestKbOffset), kDosBoxXmsFreeKb) << "AX of function 08h";
    EXPECT_EQ(LoadU16(m + kBaseMemoryKbOffset), 640);
    EXPECT_EQ(LoadU16(m + kHeapFreeOffset), 32768);
    EXPECT_EQ(LoadU16(m + kHeapLargestOffset), 32768);
    EXPECT_EQ((int32_t)LoadU32(m + kVideoMemoryKbOffset), 32 * 64) << "32 blocks of 64 KB";
    EXPECT_EQ(LoadU16(m + kVesaVersionOffset), 0x0200);
    std::string oem(m + kVesaOemNameOffset + 1, m + kVesaOemNameOffset + 1 + m[kVesaOemNameOffset]);
    EXPECT_EQ(oem.rfind("S3 Incorporated. Trio64", 0), 0u) << oem;
    // DOSBox's S3 BIOS supports 34 of the modes (dos_vesa_tests checks which).
    const uint8_t* modes = file.data() + 256;
    EXPECT_EQ(std::count(modes, modes + 256, 1), 34);
    EXPECT_EQ((int32_t)LoadU32(m + kDiskCapacityOffset), kDosBoxCapacityBytes);
    EXPECT_EQ((int32_t)LoadU32(m + kDiskFreeOffset), kDosBoxFreeBytes);
    // DOSBox's file services take next to no emulated time: both passes are
    // shorter than a second and give the largest rates.
    EXPECT_EQ((int32_t)LoadU32(m + kDiskByteRateOffset), 32768);
    EXPECT_EQ((int32_t)LoadU32(m + kDiskBlockRateOffset), 5242880);
    int32_t score = (int32_t)LoadU32(m + kCpuScoreOffset);
    std::set<int32_t> predicted;
    for (int32_t ticks : kBusyLoopTicksAt50000) predicted.insert(kScoreConstant[cpuClass] / (ticks + 1) / 18);
    EXPECT_EQ(predicted.count(score), 1u) << "score " << score << " for class " << (int)cpuClass << ", predicted "
                                          << *predicted.begin() << " or " << *predicted.rbegin();

    // The name comes from these measurements and the feeder's 12:34:56.78,
    // as the simulated PC builds it at that time.
    sim = SimPc{};
    memcpy(runState.measurements.bytes, m, kMeasurementBlockSize);
    char expected[13];
    BuildResultName(expected);
    std::string expectedName = expected;
    for (char& c : expectedName) c = (char)toupper((unsigned char)c);
    EXPECT_EQ(name, expectedName);
}

// A drive of 2 GB or more gives 2,147,483,647 bytes, not a product wrapped
// in 32 bits (which would also fail the 12 MB check before the run).
struct DriveSpaceCase {
    const char* mountSize;  // bytes per sector, sectors per cluster, total and free clusters
    int32_t capacityBytes;
    int32_t freeBytes;
};

void PrintTo(const DriveSpaceCase& c, std::ostream* out)
{
    *out << "mount -size " << c.mountSize;
}

class DosDriveSpace : public testing::TestWithParam<DriveSpaceCase> {};

TEST_P(DosDriveSpace, IsKeptWithinSigned32Bits)
{
    SKIP_WITHOUT_PROGRAM();
    const DriveSpaceCase& c = GetParam();
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
    setup.driveSize = c.mountSize;
    std::vector<uint8_t> file = SaveTestRun(setup).bytes;
    ASSERT_EQ(file.size(), 806u);
    const uint8_t* m = file.data() + 512;
    EXPECT_EQ((int32_t)LoadU32(m + kDiskCapacityOffset), c.capacityBytes);
    EXPECT_EQ((int32_t)LoadU32(m + kDiskFreeOffset), c.freeBytes);
}

const int32_t kLargestS32 = 2147483647;

INSTANTIATE_TEST_SUITE_P(
    Mounts, DosDriveSpace,
    testing::Values(DriveSpaceCase{"512,128,32767,32767", 2147418112, 2147418112},  // 64 KB short of 2 GB
                    DriveSpaceCase{"512,128,32768,32767", kLargestS32, 2147418112},  // exactly 2 GB
                    DriveSpaceCase{"512,127,65535,65535", kLargestS32, kLargestS32},  // below 4 GB
                    DriveSpaceCase{"512,255,65535,1000", kLargestS32, 512 * 255 * 1000}),  // past 4 GB
    [](const testing::TestParamInfo<DriveSpaceCase>& info) { return "Mount" + std::to_string(info.index); });

// The pre-check's threshold, 12,582,912 bytes free (512-byte sectors, 128
// to a cluster, 192 clusters), from either side: a figure the DOS build
// works out in 32 bits, where a 16-bit int would wrap it to 0.
TEST(DosTestRun, PreCheckRefusesLessThan12MegabytesFree)
{
    SKIP_WITHOUT_PROGRAM();
    struct Case {
        const char* mountSize;
        bool refused;
    } cases[] = {{"512,128,1000,191", true},    // 12,517,376 bytes
                 {"512,128,1000,192", false}};  // exactly 12 MB: the menu, Esc
    for (const Case& c : cases) {
        DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
        setup.driveSize = c.mountSize;
        DosBoxRun run = RunScenarioInDosBox(ScenarioFromText("arg /t\nkeys Esc\n"), setup);
        ASSERT_TRUE(run.completed) << run.error;
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, c.refused ? 1 : 0) << c.mountSize << "\n" << RenderTranscript(t);
        EXPECT_EQ(RenderSnapshot(t.finalScreen).find("Na disku je mene nez 10 MB mista!") != std::string::npos,
                  c.refused)
            << c.mountSize << "\n" << RenderSnapshot(t.finalScreen);
    }
}

// A second test run at the same time of day builds the same name and asks:
// A replaces the file, N keeps it and saves under another name.
TEST(DosTestRun, OverwriteQuestionKeepsOrReplacesTheFile)
{
    SKIP_WITHOUT_PROGRAM();
    SavedRun firstRun = SaveTestRun(DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
    ASSERT_EQ(firstRun.bytes.size(), 806u);
    const std::string& name = firstRun.name;
    const std::vector<uint8_t>& written = firstRun.bytes;
    std::vector<uint8_t> old(806, 0x55);  // a stand-in the new run must not write

    struct Case {
        const char* answer;  // keys at the question: ignored ones, then the answer
        bool replaced;
        bool scratchThere;   // a writable RESULTS.TMP before the run: replaced, then gone
    } cases[] = {{"keys \"q\" Esc Enter \"n\"\n", false, false},
                 {"keys \"A\"\n", true, false},
                 {"keys \"a\"\n", true, true}};
    for (const Case& c : cases) {
        Scenario again = ScenarioFromText(std::string(kTestRun) + c.answer);
        again.files.push_back(ScenarioFile{name, old, false});
        if (c.scratchThere) again.files.push_back(ScenarioFile{"RESULTS.TMP", std::vector<uint8_t>(3000, 0x53), false});
        DosBoxRun run = RunProgram(again);
        ASSERT_TRUE(run.completed) << run.error;
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, 0) << c.answer;
        ASSERT_EQ(t.keyWaits.size(), 3u) << c.answer << RenderTranscript(t);
        EXPECT_NE(Row(t.keyWaits[2], 11).find("Soubor se stejnym jmenem pro vysledky jiz existuje"), std::string::npos)
            << RenderSnapshot(t.keyWaits[2]);
        EXPECT_NE(Row(t.keyWaits[2], 13).find("Ma byt prepsan?   A/N ?"), std::string::npos);
        std::map<std::string, std::vector<uint8_t>> files = DosFileNames(t.files);
        EXPECT_EQ(files.size(), c.replaced ? 1u : 2u)
            << "no scratch file" << (c.scratchThere ? " (a RESULTS.TMP was there)" : "");
        ASSERT_TRUE(files.count(name));
        std::string savedName = name;
        if (c.replaced) {
            EXPECT_EQ(files[name].size(), 806u);
            EXPECT_TRUE(std::equal(files[name].begin(), files[name].begin() + 256, written.begin()))
                << "class and description of the new run";
        } else {
            EXPECT_TRUE(files[name] == old) << "N leaves the file as it was";
            // and saves the new results under a name no file has.
            for (const auto& file : files)
                if (file.first != name) savedName = file.first;
            ASSERT_NE(savedName, name);
            EXPECT_TRUE(std::equal(files[savedName].begin(), files[savedName].end(), written.begin()))
                << "the new run's file under " << savedName;
        }
        // The run ends naming the file it wrote: a replace as the first run did.
        again.expectSaved = true;
        if (c.replaced)
            EXPECT_EQ(RenderSnapshot(t.finalScreen), RenderSnapshot(firstRun.run.transcript.finalScreen));
        else
            EXPECT_EQ(CheckSavedLine(again, t), "") << RenderSnapshot(t.finalScreen);
    }
}

// The new file is written as RESULTS.TMP and renamed (INT 21h AH=56h, after
// AH=41h when it replaces a file). What may not be replaced stays: a
// read-only RESULTS.TMP fails the create. Each ends with the
// message, the key read, the screen reset and exit code 2, every file as it
// was. (The harness makes a file read-only on the host and runs DOSBox as
// nobody, as DOSBox 0.74 shows no DOS attribute for it.)
TEST(DosTestRun, WhatCannotBeReplacedStays)
{
    SKIP_WITHOUT_PROGRAM();
    SavedRun firstRun = SaveTestRun(DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
    ASSERT_EQ(firstRun.bytes.size(), 806u);
    const std::string& name = firstRun.name;
    std::vector<uint8_t> old(806, 0x55), scratch(100, 0x53);

    struct Case {
        const char* what;
        bool oldFile, oldReadOnly;
        bool scratchFile;   // a read-only RESULTS.TMP
        const char* keys;   // after the description: [answer,] the key for the message
        size_t keyWaits;
    } cases[] = {
        {"a read-only RESULTS.TMP", false, false, true, "keys \"x\"\n", 3},
        {"a read-only RESULTS.TMP, answer A", true, false, true, "keys \"a\"\nkeys \"x\"\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario again = ScenarioFromText(std::string(kTestRun) + c.keys);
        if (c.oldFile) again.files.push_back(ScenarioFile{name, old, c.oldReadOnly});
        if (c.scratchFile) again.files.push_back(ScenarioFile{"RESULTS.TMP", scratch, true});
        DosBoxRun run = RunProgram(again);
        ASSERT_TRUE(run.completed) << run.error;
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, 2);
        ASSERT_EQ(t.keyWaits.size(), c.keyWaits) << RenderTranscript(t);
        EXPECT_NE(Row(t.keyWaits.back(), 12).find("Vysledky nelze ulozit na disk!"), std::string::npos)
            << RenderSnapshot(t.keyWaits.back());
        EXPECT_EQ(RenderSnapshot(t.finalScreen), RenderSnapshot(WithoutSavedName(firstRun.run.transcript.finalScreen)))
            << "the screen reset, no name";
        std::map<std::string, std::vector<uint8_t>> expected;
        if (c.oldFile) expected[name] = old;
        if (c.scratchFile) expected["RESULTS.TMP"] = scratch;
        EXPECT_TRUE(DosFileNames(t.files) == expected) << "every file as it was, nothing added";
    }
}

// A read-only file of that name cannot be replaced: no question, and the
// results go under a name no file has; the file stays as it was.
TEST(DosTestRun, AReadOnlyFileOfThatNameStaysAndTheResultsGoElsewhere)
{
    SKIP_WITHOUT_PROGRAM();
    SavedRun firstRun = SaveTestRun(DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
    ASSERT_EQ(firstRun.bytes.size(), 806u);
    const std::string& name = firstRun.name;
    std::vector<uint8_t> old(806, 0x55);
    Scenario again = ScenarioFromText(kTestRun);
    again.files.push_back(ScenarioFile{name, old, true});
    again.expectSaved = true;
    DosBoxRun run = RunProgram(again);
    ASSERT_TRUE(run.completed) << run.error;
    const Transcript& t = run.transcript;
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(t.keyWaits.size(), 2u) << "no question" << RenderTranscript(t);
    EXPECT_EQ(CheckSavedLine(again, t), "") << RenderSnapshot(t.finalScreen);
    std::map<std::string, std::vector<uint8_t>> files = DosFileNames(t.files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[name] == old) << "the read-only file as it was";
}

// The save's requests as the feeder saw them, from the create of the
// scratch file on: the requests on its handle up to its close, and every
// delete, rename, commit and disk reset after it.
std::vector<std::string> SaveSteps(const std::vector<DosRequest>& requests, std::string* failure)
{
    size_t create = requests.size();
    for (size_t i = 0; i < requests.size(); ++i)
        if (requests[i].function == 0x3C && strcasecmp(requests[i].text.c_str(), "results.tmp") == 0) create = i;
    if (create == requests.size() || requests[create].carry) {
        *failure = "no create of results.tmp among the last requests";
        return {};
    }
    uint16_t handle = requests[create].resultAx;
    std::vector<std::string> steps;
    bool open = true;
    for (size_t i = create + 1; i < requests.size(); ++i) {
        const DosRequest& r = requests[i];
        std::string result = r.carry ? " failed with " + std::to_string(r.resultAx) : "";
        if (open && r.bx == handle && r.function == 0x40) {
            steps.push_back("write " + std::to_string(r.cx) + " of the file" + result +
                            (r.carry || r.resultAx == r.cx ? "" : ", " + std::to_string(r.resultAx) + " taken"));
        } else if (open && r.bx == handle && r.function == 0x68) {
            steps.push_back(std::string("commit of the file") + (r.answeredByFeeder ? " (the feeder's answer)" : "") +
                            result);
        } else if (open && r.bx == handle && r.function == 0x3E) {
            steps.push_back("close of the file" + result);
            open = false;
        } else if (open && r.bx == handle && r.function != 0x40) {
            steps.push_back("request " + std::to_string(r.function) + " on the file");
        } else if (r.function == 0x41 || r.function == 0x56) {
            steps.push_back(std::string(r.function == 0x41 ? "delete of " : "rename of ") + r.text + result);
        } else if (r.function == 0x68 || r.function == 0x0D) {
            steps.push_back(r.function == 0x68 ? "commit of handle " + std::to_string(r.bx) : "disk reset");
        }
    }
    return steps;
}

// The DOS program's save in its INT 21h requests: the scratch file's four
// writes, its commit (AH=68h) after them and before its close, the rename
// to the results name, then a disk reset (AH=0Dh) that writes the directory.
TEST(DosTestRun, SaveCommitsTheFileBeforeItsCloseAndTheDirectoryAfterTheRename)
{
    SKIP_WITHOUT_PROGRAM();
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
    setup.traceDosRequests = true;
    SavedRun saved = SaveTestRun(setup);
    ASSERT_EQ(saved.bytes.size(), 806u);
    std::string failure;
    std::vector<std::string> steps = SaveSteps(saved.run.dosRequests, &failure);
    ASSERT_EQ(failure, "");
    std::vector<std::string> expected = {
        "write 1 of the file", "write 255 of the file", "write 256 of the file", "write 294 of the file",
        "commit of the file",  "close of the file",     "rename of results.tmp", "disk reset"};
    EXPECT_EQ(steps, expected);
}

// A DOS before 3.3 lacks the commit request: AH=68h comes back with CF set
// and AX=1 (invalid function), and the close writes the file. The save goes
// on and leaves the whole file. Any other error of the commit (here 5,
// access denied) fails it: the message, exit code 2, no file left and an
// old file of that name as it was. The feeder answers every AH=68h so.
TEST(DosTestRun, ACommitThatDosLacksSavesAndOneThatFailsSavesNothing)
{
    SKIP_WITHOUT_PROGRAM();
    SavedRun firstRun = SaveTestRun(DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
    ASSERT_EQ(firstRun.bytes.size(), 806u);
    const std::string& name = firstRun.name;
    std::vector<uint8_t> old(806, 0x55);

    struct Case {
        const char* what;
        uint16_t commitError;
        bool oldFile;       // a file of the results name, answered A
        const char* keys;   // after the description
        int exitCode;
        size_t keyWaits;
    } cases[] = {
        {"no commit request (AX=1)", 1, false, "", 0, 2},
        {"no commit request (AX=1), replacing a file", 1, true, "keys \"a\"\n", 0, 3},
        {"access denied (AX=5)", 5, false, "keys \"x\"\n", 2, 3},
        {"access denied (AX=5), replacing a file", 5, true, "keys \"a\"\nkeys \"x\"\n", 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
        setup.traceDosRequests = true;
        setup.failDosFunction = 0x68;
        setup.failDosCode = c.commitError;
        Scenario again = ScenarioFromText(std::string(kTestRun) + c.keys);
        if (c.oldFile) again.files.push_back(ScenarioFile{name, old, false});
        DosBoxRun run = RunScenarioInDosBox(again, setup);
        ASSERT_TRUE(run.completed) << run.error;
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, c.exitCode);
        ASSERT_EQ(t.keyWaits.size(), c.keyWaits) << RenderTranscript(t);
        std::string failure;
        std::vector<std::string> steps = SaveSteps(run.dosRequests, &failure);
        ASSERT_EQ(failure, "");
        ASSERT_GE(steps.size(), 6u);
        EXPECT_EQ(steps[4], "commit of the file (the feeder's answer) failed with " + std::to_string(c.commitError));
        std::map<std::string, std::vector<uint8_t>> files = DosFileNames(t.files), expected;
        if (c.exitCode == 0) {
            ASSERT_EQ(files.count(name), 1u) << "saved under the results name";
            EXPECT_EQ(files[name].size(), 806u);
            EXPECT_TRUE(std::equal(firstRun.bytes.begin(), firstRun.bytes.begin() + 256, files[name].begin()))
                << "class and description of this run";
            expected[name] = files[name];
            EXPECT_EQ(RenderSnapshot(t.finalScreen), RenderSnapshot(firstRun.run.transcript.finalScreen));
        } else {
            EXPECT_NE(Row(t.keyWaits.back(), 12).find("Vysledky nelze ulozit na disk!"), std::string::npos)
                << RenderSnapshot(t.keyWaits.back());
            if (c.oldFile) expected[name] = old;
        }
        EXPECT_TRUE(files == expected) << "no RESULTS.TMP, and an old file as it was unless replaced";
    }
}

// On a FAT image that DOSBox keeps itself, the disk really fills: the feeder
// fills it while the program waits at the question. After A the save then
// fails on the free space (INT 21h AH=36h) and the old file stays; with room,
// A replaces the file (AH=41h, then AH=56h on DOSBox's FAT code). Not tried
// here: a disk full before the probes (DOSBox 0.74 ends with SIGFPE when the
// disk probe writes on it) and the read-only attribute (its FAT code opens
// such a file for writing; WhatCannotBeReplacedStays has read-only files).
TEST(DosTestRun, OnAFatDiskNothingIsLost)
{
    SKIP_WITHOUT_PROGRAM();
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
    setup.driveCImage = true;
    SavedRun firstRun = SaveTestRun(setup);
    ASSERT_EQ(firstRun.bytes.size(), 806u) << "the name on this drive";
    const std::string& name = firstRun.name;
    const std::vector<uint8_t>& written = firstRun.bytes;
    std::vector<uint8_t> old(806, 0x55);

    struct Case {
        const char* what;
        int fillAtWait;      // the feeder fills the drive at this key wait; -1: never
        const char* keys;    // after the description
        int exitCode;
        size_t keyWaits;
    } cases[] = {
        {"full at the question, A", 2, "keys \"a\"\nkeys \"x\"\n", 2, 4},
        {"room, A", -1, "keys \"a\"\n", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario again = ScenarioFromText(std::string(kTestRun) + c.keys);
        again.files.push_back(ScenarioFile{name, old, false});
        if (c.fillAtWait >= 0) {
            std::vector<ScenarioKey>& burst = again.keyWaits[(size_t)c.fillAtWait];
            burst.insert(burst.begin(), ScenarioKey{kFeederFillDriveWord, ""});
        }
        DosBoxRun run = RunScenarioInDosBox(again, setup);
        ASSERT_TRUE(run.completed) << run.error;
        const Transcript& t = run.transcript;
        EXPECT_EQ(t.exitCode, c.exitCode);
        ASSERT_EQ(t.keyWaits.size(), c.keyWaits) << RenderTranscript(t);
        const Snapshot& saved = firstRun.run.transcript.finalScreen;
        EXPECT_EQ(RenderSnapshot(t.finalScreen), RenderSnapshot(c.exitCode == 0 ? saved : WithoutSavedName(saved)))
            << "the screen reset, the name only when saved";
        std::map<std::string, std::vector<uint8_t>> files = DosFileNames(t.files);
        if (c.fillAtWait >= 0) {
            EXPECT_EQ(files.count("FILLER.BIN"), 1u) << "the feeder filled the drive";
            files.erase("FILLER.BIN");
        }
        std::map<std::string, std::vector<uint8_t>> expected = {{name, old}};
        if (c.exitCode == 0) {
            ASSERT_EQ(files.count(name), 1u);
            EXPECT_EQ(files[name].size(), 806u);
            EXPECT_TRUE(std::equal(written.begin(), written.begin() + 256, files[name].begin())) << "the new run's file";
            expected[name] = files[name];
        } else {
            EXPECT_NE(Row(t.keyWaits.back(), 12).find("Vysledky nelze ulozit na disk!"), std::string::npos)
                << RenderSnapshot(t.keyWaits.back());
        }
        EXPECT_TRUE(files == expected) << "every file as it was, no RESULTS.TMP";
    }
}

}  // namespace

namespace {

// C: on a host folder that fills while the disk probe copies: a tmpfs of
// 3 MB, in a mount namespace of this test process, under the run's folder.
// DOSBox reports its fixed free space for a folder, so the write check
// passes; the byte pass fits, the block pass's 5 MB source does not, and
// DOSBox's buffered writes lose what the host refuses while answering in
// full: the copy then finds a source shorter than it wrote. (On the FAT
// image, DOSBox 0.74 itself dies with SIGFPE in its cluster code as soon
// as a write of the program meets the full disk.)
TEST(DosTestRun, ADiskThatFillsDuringTheProbeSavesZeroForThatPass)
{
    SKIP_WITHOUT_PROGRAM();
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "needs a mount namespace of its own (root): " << strerror(errno);
    char pattern[] = "/tmp/korvanek-small-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(mount("korvanek-test", pattern, "tmpfs", MS_NOSUID | MS_NODEV, "size=3m,mode=0755"), 0)
        << strerror(errno);
    const char* tmp = getenv("TMPDIR");
    std::string savedTmp = tmp ? tmp : "";
    setenv("TMPDIR", pattern, 1);
    SavedRun saved = SaveTestRun(DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM));
    if (savedTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", savedTmp.c_str(), 1);
    umount2(pattern, MNT_DETACH);
    rmdir(pattern);
    ASSERT_EQ(saved.bytes.size(), 806u) << RenderTranscript(saved.run.transcript);
    const uint8_t* m = saved.bytes.data() + 512;
    EXPECT_EQ((int32_t)LoadU32(m + kDiskByteRateOffset), 32768) << "the byte pass fitted";
    EXPECT_EQ((int32_t)LoadU32(m + kDiskBlockRateOffset), 0) << "the block pass's source was not written whole";
    std::map<std::string, std::vector<uint8_t>> files = DosFileNames(saved.run.transcript.files);
    EXPECT_EQ(files.size(), 1u) << "the results file alone, no scratch file";
}

}  // namespace
