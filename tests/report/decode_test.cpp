// Decoding a results file as the report does: the field table against the
// layout, numbers at their edges, the texts through the terminal's CP437
// table, the mode flags, file names that could act on a terminal, the order
// of the machines and the ratios to a reference machine.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include "report/report.h"
#include "tests/report/report_fixtures.h"

namespace {

MachineRecord Decoded(const ResultBytes& file, const std::string& path = "lab/A.RES")
{
    MachineRecord record;
    memcpy(record.bytes, file.bytes.data(), sizeof record.bytes);
    record.path = path;
    DecodeMachine(&record);
    return record;
}

int64_t Number(const MachineRecord& record, const char* field) { return FieldNumber(record, Field(field)); }

TEST(ReportFields, AreTheLayoutsFieldsInFileOrder)
{
    const struct {
        const char* name;
        uint16_t offset;
    } layoutFields[] = {
        {"selectedCpuClass", 0}, {"machineDescription", 1}, {"vesaModeFlags", 256}, {"detectedCpu", 512},
        {"detectedNpu", 513},    {"xmsTotalKb", 514},       {"xmsLargestKb", 516},  {"baseMemoryKb", 518},
        {"heapFree", 520},       {"heapLargest", 522},      {"videoMemoryKb", 524}, {"vesaOemName", 528},
        {"vesaVersion", 784},    {"diskCapacity", 786},     {"diskFree", 790},      {"diskByteRate", 794},
        {"diskBlockRate", 798},  {"cpuScore", 802},
    };
    ASSERT_EQ(sizeof layoutFields / sizeof layoutFields[0], (size_t)kResultFieldCount);
    for (int i = 0; i < kResultFieldCount; ++i) {
        EXPECT_STREQ(kResultFields[i].name, layoutFields[i].name);
        EXPECT_EQ(kResultFields[i].fileOffset, layoutFields[i].offset) << layoutFields[i].name;
    }
}

struct NumberCase {
    const char* field;
    uint16_t offset;
    int width;  // 1, 2 or 4 bytes; 4 is signed
    int64_t value;
};

TEST(ReportDecoding, NumbersAtTheirEdges)
{
    const NumberCase cases[] = {
        {"selectedCpuClass", layout::kCpuClass, 1, 0},          {"selectedCpuClass", layout::kCpuClass, 1, 255},
        {"detectedCpu", layout::kDetectedCpu, 1, 255},          {"detectedNpu", layout::kDetectedNpu, 1, 2},
        {"xmsTotalKb", layout::kXmsTotalKb, 2, 65535},          {"xmsLargestKb", layout::kXmsLargestKb, 2, 1},
        {"baseMemoryKb", layout::kBaseMemoryKb, 2, 0},          {"heapFree", layout::kHeapFree, 2, 65535},
        {"heapLargest", layout::kHeapLargest, 2, 1023},         {"vesaVersion", layout::kVesaVersion, 2, 0xFFFF},
        {"videoMemoryKb", layout::kVideoMemoryKb, 4, INT32_MIN}, {"diskCapacity", layout::kDiskCapacity, 4, -1},
        {"diskFree", layout::kDiskFree, 4, INT32_MAX},          {"diskByteRate", layout::kDiskByteRate, 4, -2},
        {"diskBlockRate", layout::kDiskBlockRate, 4, 0},        {"cpuScore", layout::kCpuScore, 4, INT32_MIN},
        {"cpuScore", layout::kCpuScore, 4, INT32_MAX},
    };
    for (const NumberCase& c : cases) {
        ResultBytes file;
        if (c.width == 1) file.U8(c.offset, (uint8_t)c.value);
        if (c.width == 2) file.U16(c.offset, (uint16_t)c.value);
        if (c.width == 4) file.S32(c.offset, (int32_t)c.value);
        EXPECT_EQ(Number(Decoded(file), c.field), c.value) << c.field;
    }
}

// ... but for one the viewer shows without a name: the report names "no
// coprocessor".
TEST(ReportDecoding, ClassCodesHaveTheViewersNamesOrNone)
{
    const struct {
        const char* field;
        int64_t code;
        const char* name;  // nullptr: none
    } cases[] = {
        {"selectedCpuClass", 0, nullptr},       {"selectedCpuClass", 1, "80286 a nizsi"},
        {"selectedCpuClass", 4, "Pentium 1-4"}, {"selectedCpuClass", 5, nullptr},
        {"detectedCpu", 0, "8086/8088"},        {"detectedCpu", 2, "80386 a vyssi"},
        {"detectedCpu", 3, nullptr},            {"detectedNpu", 1, "80287"},
        {"detectedNpu", 2, "80387 a vyssi"},    {"detectedNpu", 3, "zadny"},
        {"detectedNpu", 4, nullptr},            {"detectedNpu", 255, nullptr},
        {"xmsTotalKb", 1, nullptr},             {"xmsTotalKb", 3, nullptr},
    };
    for (const auto& c : cases) {
        TextRef name = CodeName(Field(c.field), c.code);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.field << " " << c.code;
        else
            EXPECT_EQ(name != nullptr ? TextOf(name) : "(none)", c.name) << c.field << " " << c.code;
    }
}

TEST(ReportDecoding, DescriptionIsItsLengthOfCharacters)
{
    EXPECT_EQ(Decoded(ResultBytes().Description("")).description, "");
    std::string longest(254, 'x');
    longest[253] = 'z';
    EXPECT_EQ(Decoded(ResultBytes().Description(longest)).description, longest);
    // Characters past the length byte are not part of it.
    ResultBytes shorter;
    shorter.Description("abcdef").U8(layout::kDescription, 3);
    EXPECT_EQ(Decoded(shorter).description, "abc");
    // A length byte of 255: 254 characters from the file, then the zero byte
    // the viewer's storage holds at the 255th position (a blank).
    ResultBytes full;
    full.Description(longest).U8(layout::kDescription, 255);
    EXPECT_EQ(Decoded(full).description, longest + " ");
}

TEST(ReportDecoding, TextsUseTheTerminalsGlyphsForEveryByte)
{
    // Control bytes as the PC shows them: ESC, CR, LF, BEL, NUL, DEL, 0xFF.
    ResultBytes file;
    file.Description(std::string("\x1b[2J\r\n\a") + '\0' + "\x7f\xff\x80\xe1");
    EXPECT_EQ(Decoded(file).description, "\u2190[2J\u266a\u25d9\u2022 \u2302 \u00c7\u00df");

    // All 256 byte values, across the description (254) and the OEM text (2 and more).
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back((uint8_t)i);
    ResultBytes every;
    every.Description(std::string(all.begin(), all.begin() + 254));
    every.Oem(std::string(all.begin() + 254, all.end()) + std::string(all.begin(), all.begin() + 253));
    MachineRecord record = Decoded(every);
    EXPECT_EQ(record.description, Cp437ToUtf8(std::vector<uint8_t>(all.begin(), all.begin() + 254)));
    std::vector<uint8_t> oem(all.begin() + 254, all.end());
    oem.insert(oem.end(), all.begin(), all.begin() + 253);
    EXPECT_EQ(record.oemName, Cp437ToUtf8(oem));
    EXPECT_EQ(ControlCodeFault(record.description + record.oemName, false), "");
}

TEST(ReportDecoding, OemTextEndsAtItsLengthByte)
{
    ResultBytes file;
    file.Oem("S3 Incorporated. Trio64");
    EXPECT_EQ(Decoded(file).oemName, "S3 Incorporated. Trio64");
    file.U8(layout::kOemName, 2);
    EXPECT_EQ(Decoded(file).oemName, "S3");
    file.U8(layout::kOemName, 0);
    EXPECT_EQ(Decoded(file).oemName, "");
    // 255: every stored byte, the zero bytes after the text as blanks.
    file.U8(layout::kOemName, 255);
    EXPECT_EQ(Decoded(file).oemName, "S3 Incorporated. Trio64" + std::string(255 - 23, ' '));
}

TEST(ReportDecoding, ModeFlags)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> flags;
        std::vector<uint16_t> supported;
        int standard;
    };
    std::vector<uint16_t> everyMode;
    for (int mode = 0x100; mode <= 0x1FF; ++mode) everyMode.push_back((uint16_t)mode);
    std::vector<std::pair<uint16_t, uint8_t>> everyFlag;
    for (uint16_t mode : everyMode) everyFlag.push_back({mode, 1});
    const Case cases[] = {
        {"none", {}, {}, 0},
        {"all", everyFlag, everyMode, 17},
        // 108h-10Ch and 116h on are stored, but not among the seventeen.
        {"not standard", {{0x108, 1}, {0x10C, 1}, {0x116, 1}, {0x1FF, 1}}, {0x108, 0x10C, 0x116, 0x1FF}, 0},
        {"first and last standard", {{0x100, 1}, {0x115, 1}}, {0x100, 0x115}, 2},
        // Any non-zero flag counts, as the viewer colours it green.
        {"flags 2 and FFh", {{0x101, 2}, {0x112, 0xFF}}, {0x101, 0x112}, 2},
    };
    for (const Case& c : cases) {
        ResultBytes file;
        file.NoModes();
        for (const auto& flag : c.flags) file.Mode(flag.first, flag.second);
        MachineRecord record = Decoded(file);
        EXPECT_EQ(SupportedModes(record), c.supported) << c.name;
        EXPECT_EQ(StandardModesSupported(record), c.standard) << c.name;
    }
}

TEST(ReportDecoding, FileNamesActOnNoTerminal)
{
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"lab/ok.res", "lab/ok.res"},
        {"\x1b]0;title\a.res", "\u2190]0;title\u2022.res"},
        {"a\nb\rc\x7f", "a\u25d9b\u266ac\u2302"},
        {"c1\xc2\x85\xc2\x9b", "c1\ufffd\ufffd"},           // NEL and CSI as UTF-8
        {"bad\xff\xc3", "bad\ufffd\ufffd"},                 // not UTF-8
        {"\xe2\x80\xae" "evil", "\ufffd" "evil"},           // right-to-left override
        {"\xc4\x8d" "esky.res", "\xc4\x8d" "esky.res"},     // UTF-8 letters stay
        {"\xc0\xaf", "\ufffd\ufffd"},                       // overlong "/"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeText(c.name), c.shown);
        EXPECT_EQ(ControlCodeFault(SafeText(c.name), false), "");
    }
}

std::vector<std::string> Paths(const std::vector<MachineRecord>& machines)
{
    std::vector<std::string> paths;
    for (const MachineRecord& machine : machines) paths.push_back(machine.path);
    return paths;
}

TEST(ReportOrder, NumbersHighestFirstTextsFromATiesByPath)
{
    std::vector<MachineRecord> machines = {
        Decoded(ResultBytes().S32(layout::kCpuScore, 500).Description("b").S32(layout::kDiskFree, 1)
                    .S32(layout::kDiskByteRate, 100), "1"),
        Decoded(ResultBytes().S32(layout::kCpuScore, INT32_MIN).Description("a").S32(layout::kDiskFree, 3)
                    .S32(layout::kDiskByteRate, 0), "2"),
        Decoded(ResultBytes().S32(layout::kCpuScore, INT32_MAX).Description("c").S32(layout::kDiskFree, 1)
                    .S32(layout::kDiskByteRate, -5), "3"),
        Decoded(ResultBytes().S32(layout::kCpuScore, 500).Description("B").NoModes(), "4"),
    };
    const struct {
        const char* field;
        bool reverse;
        std::vector<std::string> order;
    } cases[] = {
        {"cpuScore", false, {"3", "1", "4", "2"}},
        {"cpuScore", true, {"2", "1", "4", "3"}},
        // Letters whatever their case, then the capital first: a, B, b, c.
        {"machineDescription", false, {"2", "4", "1", "3"}},
        {"machineDescription", true, {"3", "1", "4", "2"}},
        {"diskFree", false, {"4", "2", "1", "3"}},
        {"vesaModeFlags", false, {"1", "2", "3", "4"}},
        {"file", true, {"4", "3", "2", "1"}},
        // A rate not measured (0) comes last in either order; a damaged negative one is a number.
        {"diskByteRate", false, {"4", "1", "3", "2"}},
        {"diskByteRate", true, {"3", "1", "4", "2"}},
    };
    for (const auto& c : cases) {
        std::vector<MachineRecord> sorted = machines;
        SortMachines(&sorted, c.field, c.reverse);
        EXPECT_EQ(Paths(sorted), c.order) << c.field << (c.reverse ? " reversed" : "");
    }
    EXPECT_TRUE(IsSortField("file"));
    EXPECT_TRUE(IsSortField("heapLargest"));
    EXPECT_FALSE(IsSortField("score"));
}

TEST(ReportRatios, ToThePositiveReferenceValueOnly)
{
    EXPECT_EQ(Ratio(24, 10), 2.4);
    EXPECT_EQ(Ratio(-5, 10), -0.5);
    EXPECT_EQ(Ratio(5, 0), std::nullopt);
    EXPECT_EQ(Ratio(5, -1), std::nullopt);
    EXPECT_EQ(Ratio(INT32_MAX, 1), (double)INT32_MAX);

    const struct {
        std::optional<double> ratio;
        const char* text;
    } texts[] = {{2.4, "2.4x"}, {1.0, "1.0x"}, {0.4237, "0.42x"}, {0.004, "0.0040x"}, {0.0017, "0.0017x"},
                 {0.0996, "0.10x"}, {0.996, "1.0x"}, {0.994, "0.99x"}, {0.0, "0x"}, {-0.00001352, "-0.000014x"},
                 {1.0 / INT32_MAX, "0.00000000047x"}, {123456.78, "123456.8x"}, {-0.5, "-0.50x"},
                 {std::nullopt, "-"}};
    for (const auto& t : texts) EXPECT_EQ(RatioText(t.ratio), t.text);
    const struct {
        double ratio, rounded;
    } roundings[] = {{2.41379, 2.414}, {0.4237, 0.424}, {0.10004, 0.1}, {0.0017249, 0.00172}, {-0.00001352, -0.0000135},
                     {1.0 / INT32_MAX, 4.66e-10}, {0.0, 0.0}, {123456.78, 123456.78}};
    for (const auto& r : roundings) EXPECT_DOUBLE_EQ(RoundedRatio(r.ratio), r.rounded) << r.ratio;

    MachineRecord reference = Decoded(ResultBytes().S32(layout::kCpuScore, 1000).S32(layout::kDiskByteRate, 0)
                                          .S32(layout::kDiskBlockRate, 2048));
    MachineRatios ratios = RatiosOf(Decoded(ResultBytes().S32(layout::kCpuScore, 2400).S32(layout::kDiskBlockRate, 1024)),
                                    reference);
    EXPECT_EQ(ratios.cpuScore, 2.4);
    EXPECT_EQ(ratios.diskByteRate, std::nullopt);
    EXPECT_EQ(ratios.diskBlockRate, 0.5);
}

}  // namespace
