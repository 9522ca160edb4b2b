// Screen and keyboard primitives, called directly on the simulated PC.
#include <gtest/gtest.h>
#include "console/console.h"
#include "screen_support.h"

using namespace screen_support;

namespace {

class Console : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }
};

// Keys as the BIOS returns them (scan code high, character low): a key with
// a character gives the character whatever its scan code.
TEST_F(Console, ReadKeyGivesTheCharacterOrTheScanCodePlus256)
{
    struct Case {
        const char* key;
        uint16_t biosKey;
        uint16_t keyCode;
    } cases[] = {
        {"a", 0x1E61, 97},       {"Shift+A", 0x1E41, 65}, {"Enter", 0x1C0D, 13}, {"Esc", 0x011B, 27},
        {"Ctrl+C", 0x2E03, 3},   {"Up", 0x4800, 328},     {"Down", 0x5000, 336}, {"F1", 0x3B00, 315},
        {"Alt+233", 0x00E9, 233},
    };
    for (const Case& c : cases) {
        sim.keyQueue = {c.biosKey};
        EXPECT_EQ(ReadKey(), c.keyCode) << c.key;
        EXPECT_TRUE(sim.keyQueue.empty()) << c.key << " is removed";
    }
}

// The program's key constants against the PC keyboard's own table: the AX
// that INT 16h AH=00h returns for each key (scan code high, character low),
// as the published BIOS scan code tables list it. Most other tests make
// their keys from these constants, and so pass with a wrong one.
TEST_F(Console, KeyConstantsAreThePcKeyboardsCodes)
{
    struct Case {
        const char* key;
        uint16_t constant;
        uint16_t biosKey;
        uint16_t keyCode;  // the character, or 256 + the scan code
    } cases[] = {
        {"Ctrl+C", kKeyCtrlC, 0x2E03, 0x03},    {"Enter", kKeyEnter, 0x1C0D, 0x0D},
        {"Esc", kKeyEscape, 0x011B, 0x1B},      {"Up", kKeyUp, 0x4800, 256 + 0x48},
        {"Down", kKeyDown, 0x5000, 256 + 0x50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.constant, c.keyCode) << c.key;
        sim.keyQueue = {c.biosKey};
        EXPECT_EQ(ReadKey(), c.constant) << c.key << " as the keyboard gives it";
    }
}

TEST_F(Console, KeyPressedLeavesTheKeyQueued)
{
    sim.keyQueue = {0x1E61};
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(sim.keyQueue.size(), 1u);
    EXPECT_EQ(ReadKey(), 97);
    EXPECT_FALSE(KeyPressed());
}

TEST_F(Console, DiscardPendingKeyDropsOnlyTheFirstKey)
{
    sim.keyQueue = {0x1E61, 0x3062, 0x2E63};
    DiscardPendingKey();
    ASSERT_EQ(sim.keyQueue.size(), 2u);
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_EQ(ReadKey(), 'c');

    DiscardPendingKey();  // none waiting: returns at once, no key wait
    EXPECT_TRUE(sim.transcript.empty());
}

TEST_F(Console, WaitUntilKeyPressedLeavesTheKeyQueued)
{
    sim.keyQueue = {0x011B};
    WaitUntilKeyPressed();
    EXPECT_EQ(sim.keyQueue.size(), 1u);
    EXPECT_TRUE(sim.transcript.empty());
}

TEST_F(Console, EmptyTextChangesNothing)
{
    SetTextColor(15, 1, 0);
    SetCursor(10, 5);
    Snapshot before = TakeSnapshot();
    Text empty = MakeText("");
    WriteText(Ref(empty));
    Snapshot after = TakeSnapshot();
    EXPECT_EQ(memcmp(before.cells, after.cells, kScreenBytes), 0);
    EXPECT_EQ(after.cursorColumn, 10);
    EXPECT_EQ(after.cursorRow, 5);
    EXPECT_EQ(runState.cursorColumn, 10);
    EXPECT_EQ(runState.cursorRow, 5);
}

TEST_F(Console, TextWrapsAfterColumn79AndTheCursorFollows)
{
    SetTextColor(14, 0, 0);
    SetCursor(78, 5);
    Text text = MakeText("xyz");
    WriteText(Ref(text));
    Snapshot s = TakeSnapshot();
    EXPECT_EQ(CharAt(s, 78, 5), 'x');
    EXPECT_EQ(CharAt(s, 79, 5), 'y');
    EXPECT_EQ(CharAt(s, 0, 6), 'z');
    EXPECT_EQ(AttrAt(s, 0, 6), 14);
    EXPECT_EQ(CharAt(s, 1, 6), ' ') << "nothing past the text";
    EXPECT_EQ(s.cursorColumn, 1);
    EXPECT_EQ(s.cursorRow, 6);
    EXPECT_EQ(runState.cursorColumn, 1);
    EXPECT_EQ(runState.cursorRow, 6);
}

// Past row 24 characters are off the screen: nothing scrolls.
TEST_F(Console, TextBeyondTheLastRowIsNotShownAndNothingScrolls)
{
    SetTextColor(7, 0, 0);
    SetCursor(0, 0);
    Text top = MakeText("top");
    WriteText(Ref(top));
    SetCursor(79, 24);
    Text text = MakeText("AB");
    WriteText(Ref(text));
    Snapshot s = TakeSnapshot();
    EXPECT_EQ(CharAt(s, 79, 24), 'A');
    EXPECT_EQ(RowText(s, 0, 0, 4), "top ");
    EXPECT_EQ(RowText(s, 24, 0, 79), std::string(79, ' '));
    EXPECT_EQ(runState.cursorColumn, 1);
    EXPECT_EQ(runState.cursorRow, 25);
}

// A text of the full 255 characters writes all of them.
TEST_F(Console, LongestTextIsWrittenWhole)
{
    std::string chars;
    for (int i = 0; i < 255; ++i) chars += (char)('A' + i % 26);
    Text text = MakeText(chars);
    SetTextColor(2, 0, 0);
    SetCursor(0, 0);
    WriteText(Ref(text));
    Snapshot s = TakeSnapshot();
    for (int i = 0; i < 255; ++i) ASSERT_EQ(CharAt(s, i % 80, i / 80), chars[i]) << i;
    EXPECT_EQ(CharAt(s, 15, 3), ' ');
    EXPECT_EQ(runState.cursorColumn, 15);
    EXPECT_EQ(runState.cursorRow, 3);
}

TEST_F(Console, ControlCodesAreShownAsGlyphs)
{
    const uint8_t codes[] = {13, 10, 0, 7, 8, 9};
    Text text = {};
    text.length = sizeof codes;
    memcpy(text.chars, codes, sizeof codes);
    SetTextColor(10, 0, 0);
    SetCursor(5, 3);
    WriteText(Ref(text));
    Snapshot s = TakeSnapshot();
    for (int i = 0; i < (int)sizeof codes; ++i) {
        EXPECT_EQ(CharAt(s, 5 + i, 3), codes[i]) << "code " << (int)codes[i];
        EXPECT_EQ(AttrAt(s, 5 + i, 3), 10) << "code " << (int)codes[i];
    }
    EXPECT_EQ(s.cursorColumn, 11);
    EXPECT_EQ(s.cursorRow, 3);
    EXPECT_EQ(RowText(s, 4, 0, 80), std::string(80, ' ')) << "no new line";
}

// Foreground and background are not masked; only bit 0 of blink counts.
TEST_F(Console, SetTextColorCombinesWithoutMasking)
{
    struct Case {
        uint8_t foreground, background, blink, attribute;
    } cases[] = {
        {15, 0, 1, 143}, {0, 7, 0, 112}, {4, 0, 0, 4}, {16, 0, 0, 16},
        {0, 8, 0, 128},  {1, 0, 2, 1},   {1, 0, 3, 129}, {255, 7, 1, 255},
    };
    for (const Case& c : cases) {
        SetTextColor(c.foreground, c.background, c.blink);
        EXPECT_EQ(runState.textAttribute, c.attribute)
            << (int)c.foreground << "," << (int)c.background << "," << (int)c.blink;
        SetCursor(0, 0);
        Text one = MakeText("#");
        WriteText(Ref(one));
        EXPECT_EQ(AttrAt(TakeSnapshot(), 0, 0), c.attribute) << "WriteText uses textAttribute";
    }
}

TEST_F(Console, ClearScreenZeroesEveryCellAndKeepsTheRecord)
{
    SetTextColor(15, 0, 0);
    SetCursor(10, 10);
    Text text = MakeText("before");
    WriteText(Ref(text));
    ClearScreen();
    Snapshot s = TakeSnapshot();
    for (int i = 0; i < kScreenBytes; ++i) ASSERT_EQ(s.cells[i], 0) << "byte " << i;
    EXPECT_EQ(s.cursorColumn, 16);
    EXPECT_EQ(s.cursorRow, 10);
    EXPECT_EQ(runState.cursorColumn, 16);
    EXPECT_EQ(runState.cursorRow, 10);
    EXPECT_EQ(runState.textAttribute, 15);

    Text after = MakeText("A");
    WriteText(Ref(after));
    s = TakeSnapshot();
    EXPECT_EQ(CharAt(s, 16, 10), 'A');
    EXPECT_EQ(AttrAt(s, 16, 10), 15) << "white on black after the clear";
}

TEST_F(Console, ResetTextModeBlanksTheScreenAndKeepsTheRecord)
{
    ClearScreen();
    SetTextColor(14, 1, 1);
    SetCursor(10, 10);
    ResetTextMode();
    Snapshot s = TakeSnapshot();
    EXPECT_TRUE(IsBlankMode3(s)) << RenderSnapshot(s);
    EXPECT_EQ(runState.cursorColumn, 10);
    EXPECT_EQ(runState.cursorRow, 10);
    EXPECT_EQ(runState.textAttribute, 14 + 16 + 128);
}

}  // namespace
