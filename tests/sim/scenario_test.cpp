// Every shared scenario runs to its expected end on the simulated PC; the
// Linux and DOS end-to-end tests compare their screens with these runs.
#include <gtest/gtest.h>
#include "tests/common/sim_scenario.h"

class SharedScenario : public testing::TestWithParam<std::string> {};

TEST_P(SharedScenario, EndsWithItsExitCode)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(LoadScenario(GetParam(), &scenario, &error)) << error;
    Transcript transcript = RunScenarioOnSim(scenario);
    EXPECT_EQ(transcript.exitCode, scenario.expectedExit) << RenderTranscript(transcript);
    EXPECT_EQ(transcript.keyWaits.size(), scenario.keyWaits.size()) << "every scripted key wait is met";
    EXPECT_EQ(SavedDescriptionFault(scenario, transcript), "");
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SharedScenario, testing::ValuesIn(ListScenarios(KORVANEK_SCENARIO_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) { return ScenarioTestName(info.param); });

TEST(ScenarioParser, ReportsTheFaultyLine)
{
    struct Case {
        const char* text;
        const char* errorStart;
    } cases[] = {
        {"arg /t\nkeys Sideways\n", "line 2: unknown key Sideways"},
        {"keys \"abc\n", "line 1: unterminated quote"},
        {"file X size\n", "line 1: unknown line"},
        {"readonly NONE.RES\n", "line 1: no file NONE.RES"},
        {"expect-description abc\n", "line 1: bad text"},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, ".", &scenario, &error)) << c.text;
        EXPECT_EQ(error.compare(0, strlen(c.errorStart), c.errorStart), 0) << error;
    }
}

TEST(ScenarioParser, KeysBecomeBiosCodesAndTerminalBytes)
{
    struct Case {
        const char* name;
        uint16_t biosKey;
        const char* terminalBytes;
    } cases[] = {
        {"Enter", 0x1C0D, "\r"},         {"Up", 0x4800, "\x1b[A"},        {"F1", 0x3B00, "\x1bOP"},
        {"Shift-F1", 0x5400, "\x1b[1;2P"}, {"Ctrl-F4", 0x6100, "\x1b[1;5S"}, {"Alt-F7", 0x6E00, "\x1b[18;3~"},
        {"F12", 0x8600, "\x1b[24~"},     {"Alt-X", 0x2D00, "\x1bx"},      {"Ctrl-C", 0x2E03, "\x03"},
    };
    for (const Case& c : cases) {
        ScenarioKey key;
        ASSERT_TRUE(KeyFromName(c.name, &key)) << c.name;
        EXPECT_EQ(key.biosKey, c.biosKey) << c.name;
        EXPECT_EQ(key.terminalBytes, c.terminalBytes) << c.name;
    }
}
