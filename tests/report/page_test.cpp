// The page's charts before a browser sees them: the axis chosen for a set of
// values, where each bar ends, and labels that tell machines apart.
#include <gtest/gtest.h>
#include <string.h>
#include <set>
#include "report/report.h"
#include "tests/report/report_fixtures.h"

namespace {

MachineRecord Machine(const std::string& description, const std::string& path)
{
    MachineRecord record;
    ResultBytes file;
    file.Description(description);
    memcpy(record.bytes, file.bytes.data(), sizeof record.bytes);
    record.path = path;
    DecodeMachine(&record);
    return record;
}

std::vector<std::string> TickTexts(const ChartAxis& axis)
{
    std::vector<std::string> texts;
    for (const ChartTick& tick : axis.ticks) texts.push_back(tick.text);
    return texts;
}

TEST(ReportChartAxis, LogWhereValuesSpreadMoreThan20x)
{
    using Texts = std::vector<std::string>;
    const struct {
        std::vector<double> values;
        ChartScale scale;
        bool logarithmic;
        Texts ticks;
    } cases[] = {
        // An XT to a Pentium: decades, each labelled.
        {{408, 3361, 23845, 474341}, kAutoScale, true, {"100", "1k", "10k", "100k", "1M"}},
        // 20x exactly stays linear, a little more does not; not-measured values count for nothing.
        {{100, 2000, 0, -5}, kAutoScale, false, {"0", "500", "1k", "1.5k", "2k"}},
        {{100, 2001}, kAutoScale, true, {"10", "100", "1k", "10k"}},
        // A power of ten on its own decade line, the axis a decade below it
        // so that its bar is more than a sliver.
        {{1000, 1000000}, kAutoScale, true, {"100", "1k", "10k", "100k", "1M"}},
        // Four XTs beside Pentiums: from 100, not 1k (where 1074 is 0.4% of the track).
        {{1074, 1210, 2500, 22369508}, kAutoScale, true, {"100", "1k", "10k", "100k", "1M", "10M", "100M"}},
        // One value, a power of ten: the decade below it, two ticks.
        {{1000}, kLogScale, true, {"100", "1k"}},
        // Asked for: either axis whatever the spread.
        {{408, 474341}, kLinearScale, false, {"0", "100k", "200k", "300k", "400k", "500k"}},
        {{5242880, 5242880}, kLogScale, true, {"1M", "10M"}},
        {{22369508}, kAutoScale, false, {"0", "5M", "10M", "15M", "20M", "25M"}},
        {{0, -1}, kAutoScale, false, {}},
    };
    for (const auto& testCase : cases) {
        ChartAxis axis = ChartAxisOf(testCase.values, testCase.scale);
        std::string name = ::testing::PrintToString(testCase.values);
        EXPECT_EQ(axis.logarithmic, testCase.logarithmic) << name;
        EXPECT_EQ(TickTexts(axis), testCase.ticks) << name;
        if (axis.ticks.empty()) continue;
        EXPECT_EQ(axis.ticks.front().fraction, 0) << name;
        EXPECT_EQ(axis.ticks.back().fraction, 1) << name;
        // Every positive value on the axis, with a bar long enough to see.
        for (double value : testCase.values) {
            double fraction = BarFraction(axis, value);
            if (value <= 0) {
                EXPECT_EQ(fraction, -1) << name;
                continue;
            }
            EXPECT_GE(fraction, axis.logarithmic ? kLeastLogBar : kShortestBar) << name << " " << value;
            EXPECT_LE(fraction, 1) << name << " " << value;
        }
    }
}

TEST(ReportChartAxis, BarsEndWhereTheirValuesAreOnTheAxis)
{
    ChartAxis log = ChartAxisOf({100, 1000000}, kAutoScale);  // 10 to 1M
    EXPECT_DOUBLE_EQ(BarFraction(log, 10000), 0.6);
    EXPECT_DOUBLE_EQ(BarFraction(log, 1000000), 1.0);
    EXPECT_DOUBLE_EQ(BarFraction(log, 100), 0.2) << "the smallest value a fifth of the track";
    EXPECT_DOUBLE_EQ(BarFraction(log, 1), kShortestBar) << "below the axis: still shows";
    ChartAxis linear = ChartAxisOf({2, 10}, kAutoScale);
    EXPECT_DOUBLE_EQ(BarFraction(linear, 5), 0.5);
    EXPECT_DOUBLE_EQ(BarFraction(linear, 10), 1.0);
    // A value far below the largest on a linear axis: the shortest bar, not none.
    ChartAxis wide = ChartAxisOf({400, 22369508}, kLinearScale);
    EXPECT_DOUBLE_EQ(BarFraction(wide, 400), kShortestBar);
}

TEST(ReportChartLabels, MiddleCutKeepsBothEnds)
{
    EXPECT_EQ(MiddleCut("486 DX/33", 40), "486 DX/33");
    EXPECT_EQ(MiddleCut(std::string(40, 'x'), 40), std::string(40, 'x'));
    EXPECT_EQ(MiddleCut("abcdefghij", 5), "ab\u2026ij");
    EXPECT_EQ(MiddleCut("abcdefghij", 6), "abc\u2026ij");
    // Characters, not bytes: a multi-byte character is never split.
    EXPECT_EQ(MiddleCut("\u2591\u2592\u2593\u2588\u2591\u2592\u2593", 5), "\u2591\u2592\u2026\u2592\u2593");
}

TEST(ReportChartLabels, EveryLabelTellsItsMachineFromTheOthers)
{
    const std::string room = "Gymnazium Jana Nerudy, ucebna 214, rada u okna, ";
    std::vector<MachineRecord> machines = {
        Machine(room + "PC 3, 486DX2/66", "lab/a/PC3.RES"),
        Machine(room + "PC 4, 486DX2/66", "lab/a/PC4.RES"),
        Machine("Pentium 133", "lab/a/P1.RES"),
        Machine("Pentium 133", "lab/b/P2.RES"),
        Machine("  Pentium 133  ", "lab/c/P2.RES"),  // the same name in another folder
        Machine("", "lab/d/EMPTY.RES"),
        Machine("Short", "lab/e/S.RES"),
    };
    std::vector<std::string> labels = ChartLabels(machines);
    ASSERT_EQ(labels.size(), machines.size());
    EXPECT_EQ(labels[0], "Gymnazium Jana Nerud\u2026na, PC 3, 486DX2/66");
    EXPECT_EQ(labels[1], "Gymnazium Jana Nerud\u2026na, PC 4, 486DX2/66");
    EXPECT_EQ(labels[2], "Pentium 133 (P1.RES)");
    EXPECT_EQ(labels[3], "Pentium 133 (lab/b/P2.RES)");
    EXPECT_EQ(labels[4], "Pentium 133 (lab/c/P2.RES)");
    EXPECT_EQ(labels[5], "lab/d/EMPTY.RES");
    EXPECT_EQ(labels[6], "Short");

    // 84 descriptions that differ only near their ends: 84 labels.
    std::vector<MachineRecord> lab;
    for (int i = 1; i <= 84; ++i)
        lab.push_back(Machine(room + "PC " + std::to_string(i), "lab/PC" + std::to_string(i) + ".RES"));
    labels = ChartLabels(lab);
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), 84u);
    for (const std::string& label : labels) EXPECT_EQ(label.find('('), std::string::npos) << label;
}

}  // namespace
