// The CPU loop's ticks the report derives from a score and its class,
// against the probe's own score of those ticks: the range must hold the
// ticks that gave the score, and no tick count outside it may give it.
#include <gtest/gtest.h>
#include <string.h>
#include "probes/cpu.h"
#include "report/report.h"
#include "tests/report/report_fixtures.h"

namespace {

// The score the probe saves for a loop of this many ticks.
int64_t ScoreOf(int64_t selectedClass, int64_t ticks) { return CpuScoreFor((uint8_t)selectedClass, 0, (uint32_t)ticks); }

TEST(ReportLoopTicks, TheRangeIsExactlyTheTicksThatGiveTheScore)
{
    std::vector<int64_t> ticks;
    for (int64_t t = 0; t <= 6000; ++t) ticks.push_back(t);
    for (double t = 6000; t < 2.0e7; t *= 1.01) ticks.push_back((int64_t)t);
    for (int selectedClass = 1; selectedClass <= 4; ++selectedClass) {
        EXPECT_EQ(CpuScoreConstant(selectedClass) / 18, ScoreOf(selectedClass, 0)) << "the class's constant";
        for (int64_t t : ticks) {
            int64_t score = ScoreOf(selectedClass, t);
            if (score == 0) break;  // a loop of days: no upper end (see ScoresAtTheEdges)
            std::optional<LoopTicks> range = LoopTicksFor(selectedClass, score);
            ASSERT_TRUE(range.has_value()) << selectedClass << " " << t;
            ASSERT_LE(range->low, t) << selectedClass << " " << t;
            ASSERT_GE(range->high, t) << selectedClass << " " << t;
            ASSERT_EQ(ScoreOf(selectedClass, range->low), score) << selectedClass << " " << t;
            ASSERT_EQ(ScoreOf(selectedClass, range->high), score) << selectedClass << " " << t;
            if (range->low > 0) ASSERT_NE(ScoreOf(selectedClass, range->low - 1), score) << selectedClass << " " << t;
            ASSERT_NE(ScoreOf(selectedClass, range->high + 1), score) << selectedClass << " " << t;
        }
    }
}

TEST(ReportLoopTicks, ScoresAtTheEdges)
{
    const struct {
        int64_t selectedClass, score;
        bool found;
        int64_t low, high;
        const char* what;
    } cases[] = {
        {1, 26098404, true, 0, 0, "class 1's highest: the loop within one tick"},
        {4, 22369508, true, 0, 0, "class 4's highest"},
        {4, 22369509, false, 0, 0, "above the highest: no loop gives it"},
        {4, 22369507, false, 0, 0, "between the scores of 0 and 1 ticks"},
        {4, 11184754, true, 1, 1, "one tick"},
        {4, 5592377, true, 3, 3, "T0 1000, T1 1003"},
        {1, 258400, true, 100, 100, "T0 1000, T1 1100"},
        {2, 1242778, true, 17, 17, "17 ticks under class 2"},
        {4, 1242778, false, 0, 0, "class 2's score under class 4"},
        {1, 5096, true, 5120, 5120, "an XT: still one value"},
        {1, 5050, true, 5166, 5167, "the first two-tick range, going down"},
        {1, 6000, false, 0, 0, "a score the step from 4349 to 4350 ticks jumps over"},
        {2, 1074, true, 20809, 20827, "a slow score: a range of 19 ticks"},
        {4, 14, true, 1491300, 1597821, "a loop across midnight (1,573,008 ticks)"},
        {1, 1, true, 13049202, 26098403, "the lowest positive score"},
        {1, 0, false, 0, 0, "0: a loop of days, no upper end"},
        {1, -7, false, 0, 0, "never negative"},
        {0, 5096, false, 0, 0, "class 0 has no constant"},
        {5, 5096, false, 0, 0, "nor has class 5"},
    };
    for (const auto& c : cases) {
        std::optional<LoopTicks> range = LoopTicksFor(c.selectedClass, c.score);
        ASSERT_EQ(range.has_value(), c.found) << c.what;
        if (!range) continue;
        EXPECT_EQ(range->low, c.low) << c.what;
        EXPECT_EQ(range->high, c.high) << c.what;
    }
}

TEST(ReportLoopTicks, SecondsAndTheSpeedRatio)
{
    auto machine = [](int selectedClass, int32_t score) {
        MachineRecord record;
        ResultBytes bytes;
        bytes.U8(layout::kCpuClass, (uint8_t)selectedClass).S32(layout::kCpuScore, score);
        memcpy(record.bytes, bytes.bytes.data(), sizeof record.bytes);
        DecodeMachine(&record);
        return record;
    };
    MachineRecord xt = machine(1, 5096), fast = machine(4, 11184754), slow = machine(2, 1074);
    EXPECT_DOUBLE_EQ(*LoopNumber(xt, "loopSeconds"), 5120 / 18.2065);
    EXPECT_DOUBLE_EQ(*LoopNumber(slow, "loopTicks"), 20818) << "a range by its middle";
    EXPECT_EQ(LoopSeconds(5120), 281.218);
    // The CPU's speed: the reference's loop time over this one's, both as the
    // score counts them (ticks plus one), whatever the classes.
    MachineRatios ratios = RatiosOf(fast, xt);
    EXPECT_DOUBLE_EQ(*ratios.cpuSpeed, 5121.0 / 2);
    EXPECT_TRUE(ratios.otherClass);
    EXPECT_FALSE(ratios.cpuScore.has_value()) << "no ratio of scores of two classes";
    ratios = RatiosOf(machine(1, 2548), xt);
    EXPECT_FALSE(ratios.otherClass);
    EXPECT_DOUBLE_EQ(*ratios.cpuScore, 2548.0 / 5096);
    EXPECT_DOUBLE_EQ(*ratios.cpuSpeed, 5121.0 / 10240.5) << "2548: 10238 to 10241 ticks";
    EXPECT_FALSE(RatiosOf(machine(1, 6000), xt).cpuSpeed.has_value()) << "a score of no loop: no speed";

    // Sorted by the loop's time: the longest first, none last, whatever the class.
    std::vector<MachineRecord> machines = {fast, machine(1, 6000), slow, xt};
    SortMachines(&machines, "loopTicks", false);
    std::vector<int64_t> scores;
    for (const MachineRecord& m : machines) scores.push_back(FieldNumber(m, Field("cpuScore")));
    EXPECT_EQ(scores, (std::vector<int64_t>{1074, 5096, 11184754, 6000}));
}

}  // namespace
