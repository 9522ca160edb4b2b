// Every shared scenario gives the same transcript on the Linux program as on
// the simulated PC: the screen at each key wait and after the end, cell for
// cell, the exit code, the files left and the redirected output.
#include <gtest/gtest.h>
#include "tests/common/sim_scenario.h"
#include "tests/host/e2e_helpers.h"

namespace {

Transcript WithBlanksAsSpaces(const Transcript& transcript)
{
    Transcript out = transcript;
    for (Snapshot& snapshot : out.keyWaits) snapshot = WithBlanksAsSpaces(snapshot);
    out.finalScreen = WithBlanksAsSpaces(out.finalScreen);
    return out;
}

bool IsTestRun(const Scenario& scenario)
{
    return scenario.argument == "/t" || scenario.argument == "/T";
}

// The files as the two runs can agree on them. A test run's results file is
// named after its measurements, and holds them from offset 512 on; its name
// and those bytes differ between machines, the choice, the description and
// the VESA mode flags before them do not.
std::map<std::string, std::vector<uint8_t>> ComparableFiles(const Scenario& scenario,
                                                            std::map<std::string, std::vector<uint8_t>> files)
{
    if (!IsTestRun(scenario)) return files;
    std::map<std::string, std::vector<uint8_t>> out;
    for (auto& entry : files) {
        bool given = false;
        for (const ScenarioFile& file : scenario.files) given = given || file.name == entry.first;
        if (!given && entry.second.size() == 806) {
            entry.second.resize(512);
            out["(results file) " + std::to_string(out.size())] = entry.second;
        } else {
            out[entry.first] = entry.second;
        }
    }
    return out;
}

class HostMatchesSim : public testing::TestWithParam<std::string> {};

TEST_P(HostMatchesSim, SameTranscript)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(LoadScenario(GetParam(), &scenario, &error)) << error;
    uint16_t bellsBefore = textScreen.bellsRung;
    Transcript sim = RunScenarioOnSim(scenario);
    int simBells = (uint16_t)(textScreen.bellsRung - bellsBefore);
    HostRunOptions options;
    if (scenario.timeFixed) {
        // libfaketime holds the clock at the scenario's time, in whole seconds.
        if (std::string(KORVANEK_FAKETIME_LIBRARY).empty()) GTEST_SKIP() << "libfaketime not found (package faketime)";
        ASSERT_EQ(scenario.time.hundredths, 0) << "the Linux program's clock is held in whole seconds";
        char fakeTime[64];
        snprintf(fakeTime, sizeof fakeTime, "FAKETIME=2026-01-01 %02d:%02d:%02d", scenario.time.hours,
                 scenario.time.minutes, scenario.time.seconds);
        options.environment = {fakeTime, "FAKETIME_DONT_FAKE_MONOTONIC=1",
                               std::string("LD_PRELOAD=") + KORVANEK_FAKETIME_LIBRARY};
    }
    HostRun host = RunScenarioOnHost(scenario, options);
    ASSERT_EQ(host.fault, "") << RenderTranscript(host.transcript);

    EXPECT_EQ(host.transcript.exitCode, scenario.expectedExit);
    EXPECT_EQ(host.transcript.exitCode, sim.exitCode);
    EXPECT_EQ(CheckSavedLine(scenario, host.transcript), "") << RenderSnapshot(host.transcript.finalScreen);
    // The saved name comes from the measurements; everything else must agree.
    Transcript hostMasked = WithSavedNameMasked(host.transcript), simMasked = WithSavedNameMasked(sim);
    EXPECT_EQ(RenderTranscript(WithBlanksAsSpaces(hostMasked)), RenderTranscript(WithBlanksAsSpaces(simMasked)));
    EXPECT_EQ(ComparableFiles(scenario, host.transcript.files), ComparableFiles(scenario, sim.files));
    EXPECT_EQ(hostMasked.standardOutput, simMasked.standardOutput);
    EXPECT_EQ(SavedDescriptionFault(scenario, host.transcript), "");
    ExpectNoScratchFiles(host);
    // The PC's beeps reach the terminal as BEL, one for each.
    ExpectTerminalUntouched(host, simBells);
    EXPECT_EQ(host.scrolledLines, 0) << "the terminal scrolled";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostMatchesSim, testing::ValuesIn(ListScenarios(KORVANEK_SCENARIO_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) { return ScenarioTestName(info.param); });

}  // namespace
