// KORVANEK.EXE on the PCs it was made for, in DOSBox-X: an 8086, an 80286
// and an 80386, each with and without a coprocessor. On each the usage run,
// a view run and a whole test run show what the simulated PC shows, and the
// results file holds the processor and coprocessor classes of that PC.
// DOSBox-X's 286 raises INT 6 for a 66h prefix or a 0Fh opcode, and its 8086
// runs them as other instructions: a program that works on both is 8086 code.
#include <gtest/gtest.h>
#include <unistd.h>
#include <set>
#include "state/run_state.h"
#include "tests/common/sim_scenario.h"
#include "tests/common/usage_text.h"
#include "tests/dos/dosbox_runner.h"

namespace {

const char kProgramPath[] = KORVANEK_DOS_EXE;

// DOSBox-X comes from the npm registry; offline these runs cannot be made.
#define SKIP_WITHOUT_PROGRAM_OR_DOSBOX_X()                                                      \
    if (access(kProgramPath, R_OK) != 0)                                                        \
        GTEST_SKIP() << kProgramPath << " is missing: `make dos` builds it (`make test` does too)"; \
    if (access(KORVANEK_DOSX_PACKAGE, R_OK) != 0)                                               \
        GTEST_SKIP() << "DOSBox-X, the npm package emulators, is not installed ("                \
                     << KORVANEK_DOSX_PACKAGE << "): tools/install_dosx.sh installs it from the npm registry"

// A PC that DOSBox-X emulates and the classes the program must find there.
struct Pc {
    const char* name;
    const char* cpuType;  // [cpu] cputype
    const char* fpu;      // [cpu] fpu
    int detectedCpu;      // 0 = 8086/8088, 1 = 80286, 2 = 80386 or later
    int detectedNpu;      // 0 = 8087, 1 = 80287, 2 = 80387 or later, 3 = none
};

void PrintTo(const Pc& pc, std::ostream* out)
{
    *out << "cputype=" << pc.cpuType << " fpu=" << pc.fpu;
}

const Pc kPcs[] = {
    {"Pc8086", "8086", "false", 0, 3},
    {"Pc8086With8087", "8086", "8087", 0, 0},
    {"Pc286", "286", "false", 1, 3},
    {"Pc286With287", "286", "287", 1, 1},
    // An 80387 on a 286 board: the unit compares affinely, as a 387 does.
    {"Pc286With387", "286", "387", 1, 2},
    {"Pc386", "386", "false", 2, 3},
    {"Pc386With387", "386", "true", 2, 2},
};

// Fixed cycles, so that the busy loop takes the same few ticks every run:
// its 67 million passes at 200,000 cycles a millisecond last well under a
// second of emulated time.
const char kCycles[] = "fixed 200000";

DosBoxSetup SetupFor(const Pc& pc)
{
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
    setup.cpuType = pc.cpuType;
    setup.fpu = pc.fpu;
    setup.cycles = kCycles;
    return setup;
}

Scenario LoadShared(const std::string& name)
{
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(LoadScenario(std::string(KORVANEK_SCENARIO_DIR) + "/" + name, &scenario, &error)) << error;
    return scenario;
}

class DosBoxXPc : public testing::TestWithParam<Pc> {};

// The screens at every key wait and after the end, and the exit code.
void ExpectScreensOfSim(const Scenario& scenario, const DosBoxRun& run)
{
    ASSERT_TRUE(run.completed) << run.error;
    Transcript sim = RunScenarioOnSim(scenario);
    EXPECT_EQ(CheckSavedLine(scenario, run.transcript), "") << RenderSnapshot(run.transcript.finalScreen);
    // The saved name comes from the measurements; everything else must agree.
    EXPECT_EQ(RenderTranscript(WithSavedNameMasked(run.transcript)), RenderTranscript(WithSavedNameMasked(sim)))
        << "first DOSBox-X, then the simulated PC";
    EXPECT_EQ(run.transcript.exitCode, scenario.expectedExit);
}

TEST_P(DosBoxXPc, UsageRun)
{
    SKIP_WITHOUT_PROGRAM_OR_DOSBOX_X();
    Scenario scenario = LoadShared("usage.scn");
    DosBoxRun run = RunScenarioInDosBox(scenario, SetupFor(GetParam()));
    ExpectScreensOfSim(scenario, run);
    EXPECT_NE(run.consoleOutput.find(UsageTextWithCrLf()), std::string::npos)
        << "the usage text on DOS's console output:\n" << run.consoleOutput;
}

TEST_P(DosBoxXPc, ViewRun)
{
    SKIP_WITHOUT_PROGRAM_OR_DOSBOX_X();
    Scenario scenario = LoadShared("view.scn");
    ExpectScreensOfSim(scenario, RunScenarioInDosBox(scenario, SetupFor(GetParam())));
}

TEST_P(DosBoxXPc, TestRunSavesTheClassesOfThisPc)
{
    SKIP_WITHOUT_PROGRAM_OR_DOSBOX_X();
    const Pc& pc = GetParam();
    Scenario scenario = LoadShared("test_run.scn");
    DosBoxRun run = RunScenarioInDosBox(scenario, SetupFor(pc));
    ExpectScreensOfSim(scenario, run);
    std::set<std::string> added = AddedFiles(scenario, run.transcript);
    ASSERT_EQ(added.size(), 1u) << "one results file";
    std::string name = *added.begin();
    std::vector<uint8_t> file = DosFileNames(run.transcript.files)[name];
    ASSERT_EQ(file.size(), 806u) << name;
    EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 2 + file[1]), "486 DX/33, 8 MB RAM");
    const uint8_t* m = file.data() + 512;
    EXPECT_EQ(m[kDetectedCpuOffset], pc.detectedCpu);
    EXPECT_EQ(m[kDetectedNpuOffset], pc.detectedNpu);
    // The name carries both classes as digits: the 7th and 10th characters.
    ASSERT_EQ(name.size(), 12u) << name;
    EXPECT_EQ(name[6], '0' + pc.detectedCpu) << name;
    EXPECT_EQ(name[9], '0' + pc.detectedNpu) << name;
    EXPECT_GT((int32_t)LoadU32(m + kCpuScoreOffset), 0);
}

INSTANTIATE_TEST_SUITE_P(Pcs, DosBoxXPc, testing::ValuesIn(kPcs),
                         [](const testing::TestParamInfo<Pc>& info) { return std::string(info.param.name); });

// The keyboard through DOSBox-X's own BIOS and keyboard controller, with no
// feeder: the usage text waits for a key, and the key pressed ends the run.
TEST(DosBoxXKeyboard, KeyPressEndsTheUsageRun)
{
    SKIP_WITHOUT_PROGRAM_OR_DOSBOX_X();
    for (const Pc& pc : {kPcs[0], kPcs[2]}) {
        DosBoxSetup setup = SetupFor(pc);
        const int kGlfwKeyX = 'X';
        setup.keyPresses.push_back(DosBoxXKeyPress{UsageTextWithCrLf(), {kGlfwKeyX}});
        DosBoxRun run = RunScenarioInDosBox(Scenario(), setup);
        ASSERT_TRUE(run.completed) << pc.name << ": " << run.error;
        EXPECT_EQ(run.transcript.exitCode, 0) << pc.name;
    }
}

}  // namespace
