// The results viewer: every value row, the VESA mode names, the title and
// the key rules, mostly through whole view runs of a results file.
#include <gtest/gtest.h>
#include <limits.h>
#include "console/console.h"
#include "results/viewer.h"
#include "screen_support.h"

using namespace screen_support;

namespace {

// A results file whose every field gives a value text of its own.
ResultImage KnownImage()
{
    ResultImage image;
    image.U8(offsets::kCpuClass, 3)
        .U8(offsets::kDetectedCpu, 1)
        .U8(offsets::kDetectedNpu, 2)
        .U16(offsets::kXmsTotalKb, 15168)
        .U16(offsets::kXmsLargestKb, 14000)
        .U16(offsets::kBaseMemoryKb, 639)
        .U16(offsets::kHeapFree, 32768)
        .U16(offsets::kHeapLargest, 2047)
        .S32(offsets::kVideoMemoryKb, 2048)
        .Str(offsets::kOemName, "S3 Incorporated. Trio64")
        .U16(offsets::kVesaVersion, 0x0300)
        .S32(offsets::kDiskCapacity, 1065287680)
        .S32(offsets::kDiskFree, -1048577)
        .S32(offsets::kDiskByteRate, 32768)
        .S32(offsets::kDiskBlockRate, 5242880)
        .S32(offsets::kCpuScore, -5);
    return image;
}

// The viewer screen of a view run of this file, at its key wait.
Snapshot ViewerScreen(const ResultImage& image)
{
    sim = SimPc{};
    sim.files["R.RES"].bytes = image.bytes;
    sim.argument = "R.RES";
    sim.keyScript = {Keys({'q'})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_EQ(sim.transcript.size(), 1u);
    return sim.transcript.empty() ? Snapshot{} : sim.transcript[0];
}

std::string Zeros(int count) { return std::string(count, '\0'); }

TEST(Viewer, ValueRowsShowEveryField)
{
    struct Case {
        int row, column;
        const char* label;
        int valueColumn;
        std::string value;
    } cases[] = {
        {4, 2, "Udany typ CPU: ", 17, "80486 SX/DX/OVDR"},
        {5, 2, "Zjisteny typ CPU: ", 20, "80286"},
        {6, 2, "Zjisteny typ NPU: ", 20, "80387 a vyssi"},
        {8, 2, "Velikost pameti XMS: ", 23, "15168 kB"},
        {9, 2, "Nejvetsi blok pameti XMS: ", 28, "14000 kB"},
        {10, 2, "Velikost konvencni pameti: ", 29, "639 kB"},
        {11, 2, "Volna konvencni pamet: ", 25, "32 kB"},
        {12, 2, "Nejvetsi blok konvencni RAM: ", 31, "1 kB"},
        {14, 2, "Kapacita aktualniho disku: ", 29, "1015 MB"},
        {15, 2, "Volne misto na HDD: ", 22, "-1 MB"},
        {17, 2, "Prenosova rychlost HDD po bytech: ", 36, "32768 B/s"},
        {18, 2, "Prenosova rychlost HDD po KB: ", 32, "5242880 B/s"},
        {20, 2, "Vykon hlavniho procesoru: ", 28, "-5 jednotek"},
        {22, 2, "Vyrobce VGA / BIOS: ", 22, "S3 Incorporated. Trio64" + Zeros(27)},
        {23, 2, "Verze VESA BIOSu: ", 20, "3.0"},
        {23, 50, "Velikost VRAM: ", 65, "2048 kB"},
    };
    Snapshot s = ViewerScreen(KnownImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int labelLength = (int)strlen(c.label);
        ASSERT_EQ(c.column + labelLength, c.valueColumn) << "the value follows the label";
        EXPECT_EQ(RowText(s, c.row, c.column, labelLength), c.label);
        EXPECT_EQ(RowText(s, c.row, c.valueColumn, (int)c.value.size()), c.value);
        for (int i = 0; i < labelLength; ++i) EXPECT_EQ(AttrAt(s, c.column + i, c.row), 7) << "label colour";
        for (int i = 0; i < (int)c.value.size(); ++i)
            EXPECT_EQ(AttrAt(s, c.valueColumn + i, c.row), 15) << "value colour at " << c.valueColumn + i;
        int after = c.valueColumn + (int)c.value.size();
        EXPECT_EQ(CharAt(s, after, c.row), 0) << "nothing after the value";
        EXPECT_EQ(AttrAt(s, after, c.row), 0) << "nothing after the value";
    }
    for (int row : {7, 13, 16, 19, 21})
        EXPECT_EQ(RowText(s, row, 0, 50), Zeros(50)) << "row " << row << " stays empty left of the modes";
    EXPECT_EQ(RowText(s, 24, 0, 80), Zeros(80));
    EXPECT_EQ(RowText(s, 4, 0, 2), Zeros(2));
}

// How each stored number turns into its value text.
TEST(Viewer, NumbersAndCodesBecomeTheirValueTexts)
{
    struct Case {
        const char* what;
        int offset, width;  // width 1, 2 or 4
        int64_t value;
        int row, valueColumn;
        const char* text;  // empty: the label stands alone
    } cases[] = {
        {"class 1", offsets::kCpuClass, 1, 1, 4, 17, "80286 a nizsi"},
        {"class 2", offsets::kCpuClass, 1, 2, 4, 17, "80386 SX/DX"},
        {"class 4", offsets::kCpuClass, 1, 4, 4, 17, "Pentium 1-4"},
        {"class 0", offsets::kCpuClass, 1, 0, 4, 17, ""},
        {"class 5", offsets::kCpuClass, 1, 5, 4, 17, ""},
        {"class 255", offsets::kCpuClass, 1, 255, 4, 17, ""},
        {"detected CPU 0", offsets::kDetectedCpu, 1, 0, 5, 20, "8086/8088"},
        {"detected CPU 2", offsets::kDetectedCpu, 1, 2, 5, 20, "80386 a vyssi"},
        {"detected CPU 3", offsets::kDetectedCpu, 1, 3, 5, 20, ""},
        {"detected NPU 0", offsets::kDetectedNpu, 1, 0, 6, 20, "8087"},
        {"detected NPU 1", offsets::kDetectedNpu, 1, 1, 6, 20, "80287"},
        {"detected NPU 3", offsets::kDetectedNpu, 1, 3, 6, 20, ""},
        {"detected NPU 255", offsets::kDetectedNpu, 1, 255, 6, 20, ""},
        {"XMS 65535", offsets::kXmsTotalKb, 2, 65535, 8, 23, "65535 kB"},
        {"base memory 0", offsets::kBaseMemoryKb, 2, 0, 10, 29, "0 kB"},
        {"heap free 1023", offsets::kHeapFree, 2, 1023, 11, 25, "0 kB"},
        {"heap free 1024", offsets::kHeapFree, 2, 1024, 11, 25, "1 kB"},
        {"heap free 65535", offsets::kHeapFree, 2, 65535, 11, 25, "63 kB"},
        {"heap largest 65535", offsets::kHeapLargest, 2, 65535, 12, 31, "63 kB"},
        {"capacity -1", offsets::kDiskCapacity, 4, -1, 14, 29, "0 MB"},
        {"capacity 1048575", offsets::kDiskCapacity, 4, 1048575, 14, 29, "0 MB"},
        {"capacity 1048576", offsets::kDiskCapacity, 4, 1048576, 14, 29, "1 MB"},
        {"capacity max", offsets::kDiskCapacity, 4, INT32_MAX, 14, 29, "2047 MB"},
        {"capacity min", offsets::kDiskCapacity, 4, INT32_MIN, 14, 29, "-2048 MB"},
        {"free -1", offsets::kDiskFree, 4, -1, 15, 22, "0 MB"},
        {"free -1048575", offsets::kDiskFree, 4, -1048575, 15, 22, "0 MB"},
        {"free -1048576", offsets::kDiskFree, 4, -1048576, 15, 22, "-1 MB"},
        {"free 1048576", offsets::kDiskFree, 4, 1048576, 15, 22, "1 MB"},
        {"byte rate 0", offsets::kDiskByteRate, 4, 0, 17, 36, "0 B/s"},
        {"block rate -7", offsets::kDiskBlockRate, 4, -7, 18, 32, "-7 B/s"},
        {"score min", offsets::kCpuScore, 4, INT32_MIN, 20, 28, "-2147483648 jednotek"},
        {"score max", offsets::kCpuScore, 4, INT32_MAX, 20, 28, "2147483647 jednotek"},
        {"version 2.0", offsets::kVesaVersion, 2, 0x0200, 23, 20, "2.0"},
        {"version 1.2", offsets::kVesaVersion, 2, 0x0102, 23, 20, "1.2"},
        {"version 1.16", offsets::kVesaVersion, 2, 0x0110, 23, 20, "1.16"},
        {"version 0.0", offsets::kVesaVersion, 2, 0x0000, 23, 20, "0.0"},
        {"version 255.255", offsets::kVesaVersion, 2, 0xFFFF, 23, 20, "255.255"},
        {"video memory -1", offsets::kVideoMemoryKb, 4, -1, 23, 65, "-1 kB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultImage image = KnownImage();
        if (c.width == 1) image.U8(c.offset, (uint8_t)c.value);
        if (c.width == 2) image.U16(c.offset, (uint16_t)c.value);
        if (c.width == 4) image.S32(c.offset, (int32_t)c.value);
        Snapshot s = ViewerScreen(image);
        int length = (int)strlen(c.text);
        EXPECT_EQ(RowText(s, c.row, c.valueColumn, length), c.text);
        for (int i = 0; i < length; ++i) EXPECT_EQ(AttrAt(s, c.valueColumn + i, c.row), 15);
        EXPECT_EQ(CharAt(s, c.valueColumn + length, c.row), 0) << "the value ends here";
        EXPECT_EQ(AttrAt(s, c.valueColumn + length, c.row), 0) << "the value ends here";
    }
}

// Fifty stored bytes, whatever the length byte says, zero bytes and control
// codes as their glyphs.
TEST(Viewer, OemRowShowsExactlyFiftyStoredBytes)
{
    std::string stored;
    for (int i = 1; i <= 255; ++i) stored += (char)(i % 9 == 0 ? 0 : i);  // 1, 2, ... 13 ... 27 ...
    for (int lengthByte : {0, 5, 50, 255}) {
        SCOPED_TRACE("length byte " + std::to_string(lengthByte));
        ResultImage image = KnownImage();
        image.Str(offsets::kOemName, stored, lengthByte);
        Snapshot s = ViewerScreen(image);
        EXPECT_EQ(RowText(s, 22, 22, 50), stored.substr(0, 50));
        for (int column = 22; column < 72; ++column) EXPECT_EQ(AttrAt(s, column, 22), 15) << column;
        EXPECT_EQ(CharAt(s, 72, 22), 0);
        EXPECT_EQ(AttrAt(s, 72, 22), 0);
    }
}

struct ModeRow {
    int row, flagIndex;
    const char* name;
};
const ModeRow kModeRows[] = {
    {5, 0, "640x400x256"},    {6, 1, "640x480x256"},    {7, 2, "800x600x16"},     {8, 3, "800x600x256"},
    {9, 4, "1024x768x16"},    {10, 5, "1024x768x256"},  {11, 6, "1280x1024x16"},  {12, 7, "1280x1024x256"},
    {13, 13, "320x200x32K"},  {14, 14, "320x200x64K"},  {15, 15, "320x200x16.7M"}, {16, 16, "640x480x32K"},
    {17, 17, "640x480x64K"},  {18, 18, "640x480x16.7M"}, {19, 19, "800x600x32K"},  {20, 20, "800x600x64K"},
    {21, 21, "800x600x16.7M"},
};

void ExpectModeColours(const Snapshot& s, int greenFlag)
{
    EXPECT_EQ(RowText(s, 4, 49, 18), "Video rezimy VESA:");
    for (int i = 0; i < 18; ++i) EXPECT_EQ(AttrAt(s, 49 + i, 4), 7);
    for (const ModeRow& mode : kModeRows) {
        int length = (int)strlen(mode.name);
        EXPECT_EQ(RowText(s, mode.row, 50, length), mode.name);
        uint8_t colour = mode.flagIndex == greenFlag ? 2 : 4;
        for (int i = 0; i < length; ++i) EXPECT_EQ(AttrAt(s, 50 + i, mode.row), colour) << mode.name;
        EXPECT_EQ(CharAt(s, 50 + length, mode.row), 0) << mode.name;
    }
}

TEST(Viewer, ModeNamesAreRedWithoutTheirFlag)
{
    ExpectModeColours(ViewerScreen(KnownImage()), -1);
}

// Each flag alone: only its own mode name turns green; flags 8 to 12 and
// 22 to 255 change nothing on the screen.
TEST(Viewer, EachFlagColoursOnlyItsOwnModeName)
{
    Snapshot allRed = ViewerScreen(KnownImage());
    for (int flag = 0; flag < 256; ++flag) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        ResultImage image = KnownImage();
        image.U8(offsets::kModeFlags + flag, flag % 2 == 0 ? 1 : 0xFF);  // any non-zero byte
        Snapshot s = ViewerScreen(image);
        bool shown = flag <= 7 || (flag >= 13 && flag <= 21);
        if (shown) {
            ExpectModeColours(s, flag);
        } else {
            EXPECT_EQ(memcmp(s.cells, allRed.cells, kScreenBytes), 0);
        }
    }
}

// Mode names come after the value lines: an 11-character rate on row 17
// is covered from column 50 on.
TEST(Viewer, ModeNameCoversALongRateOnRow17)
{
    Snapshot s = ViewerScreen(KnownImage().S32(offsets::kDiskByteRate, INT32_MIN));
    EXPECT_EQ(RowText(s, 17, 36, 14), "-2147483648 B/");
    EXPECT_EQ(AttrAt(s, 49, 17), 15);
    EXPECT_EQ(RowText(s, 17, 50, 12), std::string("640x480x64K") + '\0');
    EXPECT_EQ(AttrAt(s, 50, 17), 4);
}

// "Vysledky mereni: " and at most the first 53 characters of the description.
TEST(Viewer, TitleHoldsTheDescriptionUpTo53Characters)
{
    std::string description;
    for (int i = 0; i < 254; ++i) description += (char)('a' + i % 26);
    struct Case {
        int length;
        int lengthByte;
        int shownLength;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {53, 53, 53}, {54, 54, 53}, {254, 254, 53}, {254, 255, 53}};
    for (const Case& c : cases) {
        SCOPED_TRACE("description of " + std::to_string(c.lengthByte));
        ResultImage image = KnownImage();
        image.Str(offsets::kDescription, description.substr(0, c.length), c.lengthByte);
        Snapshot s = ViewerScreen(image);
        ExpectBanner(s, 2, "Vysledky mereni: " + description.substr(0, c.shownLength), 1, 7);
    }
}

TEST(Viewer, EmptyDescriptionLeavesTheTitleAloneInItsFrame)
{
    Snapshot s = ViewerScreen(KnownImage());
    // 17 characters: text 32-48, frame 30-50; the cells beside the text and
    // everything around the frame on rows 0-3 stay as ClearScreen left them.
    std::string row2 = RowText(s, 2, 0, 80);
    EXPECT_EQ(row2, Zeros(30) + "\xBA" + Zeros(1) + "Vysledky mereni: " + Zeros(1) + "\xBA" + Zeros(29));
    EXPECT_EQ(RowText(s, 0, 0, 80), Zeros(80));
    EXPECT_EQ(RowText(s, 1, 0, 80), Zeros(30) + "\xC9" + std::string(19, '\xCD') + "\xBB" + Zeros(29));
    EXPECT_EQ(RowText(s, 3, 0, 80), Zeros(30) + "\xC8" + std::string(19, '\xCD') + "\xBC" + Zeros(29));
}

// Typed-ahead keys with ShowResults alone: one is dropped, a second ends
// the view at once, and the key that ends it stays queued.
TEST(Viewer, OneKeyAheadIsDroppedASecondEndsTheViewAtOnce)
{
    struct Case {
        std::vector<uint16_t> ahead;
        size_t keyWaits;
        uint16_t keyLeft;
    } cases[] = {
        {{}, 1, 'q'},
        {{'a'}, 1, 'q'},
        {{'a', 'b'}, 0, 'b'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ahead.size()) + " keys typed ahead");
        ResetSimulatedPc();
        runState.vesaModeFlags[21] = 1;
        for (uint16_t key : c.ahead) sim.keysTypedAhead.keys.push_back(BiosKeyFor(key));
        sim.keyScript = {Keys({'q'})};
        RunSimulatedOperation(ShowResults);
        EXPECT_EQ(sim.exitCode, kReturned);
        ASSERT_EQ(sim.transcript.size(), c.keyWaits);
        ASSERT_EQ(sim.keyQueue.size(), 1u);
        EXPECT_EQ(sim.keyQueue[0], BiosKeyFor(c.keyLeft));
        // The screen is complete when the view ends: the last mode name is there.
        EXPECT_EQ(RowText(sim.finalScreen, 21, 50, 13), "800x600x16.7M");
        EXPECT_EQ(AttrAt(sim.finalScreen, 50, 21), 2);
        if (c.keyWaits == 1) {
            EXPECT_EQ(memcmp(sim.transcript[0].cells, sim.finalScreen.cells, kScreenBytes), 0)
                << "drawn once, nothing changes after the wait";
        }
    }
}

// A whole view run: the ending key is still queued after the program.
TEST(Viewer, ViewRunEndsOnABlankScreenWithTheKeyStillQueued)
{
    ViewerScreen(KnownImage());
    EXPECT_TRUE(IsBlankMode3(sim.finalScreen)) << RenderSnapshot(sim.finalScreen);
    ASSERT_EQ(sim.keyQueue.size(), 1u);
    EXPECT_EQ(sim.keyQueue[0], BiosKeyFor('q'));

    // Three keys before the start: the entry drops one, the viewer one, and
    // the third ends the view without a wait.
    sim = SimPc{};
    sim.files["R.RES"].bytes = KnownImage().bytes;
    sim.argument = "R.RES";
    sim.keysTypedAhead = Keys({'a', 'b', 'c'});
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_TRUE(sim.transcript.empty());
    ASSERT_EQ(sim.keyQueue.size(), 1u);
    EXPECT_EQ(sim.keyQueue[0], BiosKeyFor('c'));
}

TEST(FormatNumber, DecimalWithoutPadding)
{
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"}, {-1, "-1"}, {7, "7"}, {10, "10"}, {-10, "-10"}, {1000000, "1000000"},
        {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"},
    };
    for (const Case& c : cases) {
        Text text = {};
        memset(&text, 0xAA, sizeof text);
        FormatNumber(c.value, &text);
        EXPECT_EQ(std::string((const char*)text.chars, text.length), c.text) << c.value;
        EXPECT_EQ(text.chars[text.length], 0xAA) << "nothing written past the digits of " << c.value;
    }
}

}  // namespace
