// The framed banner, drawn directly on the simulated PC's screen.
#include <gtest/gtest.h>
#include "console/banner.h"
#include "console/console.h"
#include "screen_support.h"

using namespace screen_support;

namespace {

const uint8_t kRule = 0xCD, kBar = 0xBA, kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8,
              kBottomRight = 0xBC;

// Fills the screen with a pattern that no banner cell has, so every cell
// the banner leaves alone can be recognised.
void FillWithPattern()
{
    for (int i = 0; i < kScreenBytes; i += 2) {
        textScreen.cells[i] = (uint8_t)('a' + (i / 2) % 26);
        textScreen.cells[i + 1] = (uint8_t)(0x30 + (i / 2) % 7);
    }
}

std::string Letters(int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) text += (char)('A' + i % 26);
    return text;
}

class Banner : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }
};

// What one banner cell should hold; 0 for a cell the banner leaves alone.
uint8_t ExpectedGlyph(int column, int row, int centreRow, int frameFirst, int frameLast, int textFirst,
                      const std::string& shown)
{
    bool top = row == centreRow - 1, bottom = row == centreRow + 1;
    if (top || bottom) {
        if (column == frameFirst) return top ? kTopLeft : kBottomLeft;
        if (column == frameLast) return top ? kTopRight : kBottomRight;
        if (column > frameFirst && column < frameLast) return kRule;
        return 0;
    }
    if (row != centreRow) return 0;
    if (column == frameFirst || column == frameLast) return kBar;
    int index = column - textFirst;
    if (index >= 0 && index < (int)shown.size()) return (uint8_t)shown[index];
    return 0;
}

// Sizes at centre column 40: where the text and the frame go. Texts of more
// than 70 characters are cut to their first 70.
TEST_F(Banner, SizesAtCentre40)
{
    struct Case {
        int length;
        int left;
        int textFirst, textLast;  // textLast < textFirst: no text
        int frameFirst, frameLast;
    } cases[] = {
        {0, 39, 40, 39, 38, 41}, {1, 39, 40, 40, 38, 42},  {23, 28, 29, 51, 27, 53}, {24, 27, 28, 51, 26, 53},
        {25, 27, 28, 52, 26, 54}, {70, 4, 5, 74, 3, 76},  {71, 4, 5, 74, 3, 76},    {255, 4, 5, 74, 3, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        ResetSimulatedPc();
        FillWithPattern();
        Snapshot before = TakeSnapshot();
        Text text = MakeText(Letters(c.length));
        DrawBanner(40, 12, 4, Ref(text));
        Snapshot s = TakeSnapshot();

        std::string shown = Letters(c.length).substr(0, 70);
        ASSERT_EQ((int)shown.size(), c.textLast - c.textFirst + 1);
        EXPECT_EQ(c.left, c.frameFirst + 1);
        for (int row = 0; row < kScreenRows; ++row)
            for (int column = 0; column < kScreenColumns; ++column) {
                uint8_t glyph = ExpectedGlyph(column, row, 12, c.frameFirst, c.frameLast, c.textFirst, shown);
                if (glyph == 0) {
                    EXPECT_EQ(CharAt(s, column, row), CharAt(before, column, row)) << column << "," << row;
                    EXPECT_EQ(AttrAt(s, column, row), AttrAt(before, column, row)) << column << "," << row;
                } else {
                    EXPECT_EQ(CharAt(s, column, row), glyph) << column << "," << row;
                    bool isText = row == 12 && column >= c.textFirst && column <= c.textLast;
                    EXPECT_EQ(AttrAt(s, column, row), isText ? 4 : 7) << column << "," << row;
                }
            }
        // The two cells beside the text keep what was there.
        EXPECT_EQ(CharAt(s, c.left, 12), CharAt(before, c.left, 12));
        EXPECT_EQ(CharAt(s, c.textLast + 1, 12), CharAt(before, c.textLast + 1, 12));
        EXPECT_EQ(runState.cursorColumn, c.frameLast + 1);
        EXPECT_EQ(runState.cursorRow, 11);
    }
}

// "Nelze zapisovat na disk!" centred on 40, row 12, red on black.
TEST_F(Banner, WorkedExampleCellByCell)
{
    ClearScreen();
    Text text = MakeText("Nelze zapisovat na disk!");
    DrawBanner(40, 12, 4, Ref(text));
    Snapshot s = TakeSnapshot();

    for (int column = 28; column <= 51; ++column) {
        EXPECT_EQ(CharAt(s, column, 12), (uint8_t)"Nelze zapisovat na disk!"[column - 28]) << column;
        EXPECT_EQ(AttrAt(s, column, 12), 4) << column;
    }
    for (int column = 27; column <= 52; ++column)
        for (int row : {11, 13}) {
            EXPECT_EQ(CharAt(s, column, row), kRule) << column << "," << row;
            EXPECT_EQ(AttrAt(s, column, row), 7) << column << "," << row;
        }
    struct Cell {
        int column, row;
        uint8_t glyph;
    } frame[] = {{26, 11, kTopLeft}, {26, 13, kBottomLeft}, {53, 13, kBottomRight},
                 {53, 11, kTopRight}, {26, 12, kBar},        {53, 12, kBar}};
    for (const Cell& cell : frame) {
        EXPECT_EQ(CharAt(s, cell.column, cell.row), cell.glyph) << cell.column << "," << cell.row;
        EXPECT_EQ(AttrAt(s, cell.column, cell.row), 7) << cell.column << "," << cell.row;
    }
    for (int column : {27, 52}) {
        EXPECT_EQ(CharAt(s, column, 12), 0) << "not written: " << column;
        EXPECT_EQ(AttrAt(s, column, 12), 0) << "not written: " << column;
    }
    EXPECT_EQ(CharAt(s, 25, 12), 0);
    EXPECT_EQ(CharAt(s, 54, 11), 0);
    EXPECT_EQ(runState.textAttribute, 7);
    EXPECT_EQ(runState.cursorColumn, 54);
    EXPECT_EQ(runState.cursorRow, 11);
    EXPECT_EQ(s.cursorColumn, 54);
    EXPECT_EQ(s.cursorRow, 11);
}

// The background comes from textAttribute at the call; blink is dropped.
TEST_F(Banner, TakesTheBackgroundOfTheCurrentAttribute)
{
    struct Case {
        uint8_t attributeOnEntry, colour;
        uint8_t textAttribute, frameAttribute;
    } cases[] = {
        {158, 14, 30, 23},   // blinking yellow on blue
        {0x70, 4, 0x74, 0x77},
        {0xFF, 15, 0x7F, 0x77},
        {0x8F, 1, 0x01, 0x07},  // blinking white on black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("attribute " + std::to_string(c.attributeOnEntry));
        ResetSimulatedPc();
        runState.textAttribute = c.attributeOnEntry;
        Text text = MakeText("Titulek");
        DrawBanner(40, 10, c.colour, Ref(text));
        ExpectBanner(TakeSnapshot(), 10, "Titulek", c.textAttribute, c.frameAttribute);
        EXPECT_EQ(runState.textAttribute, c.frameAttribute);
    }
}

TEST_F(Banner, DrawnOverTextReplacesOnlyItsOwnCells)
{
    FillWithPattern();
    Snapshot before = TakeSnapshot();
    Text text = MakeText("abcde");
    DrawBanner(40, 8, 2, Ref(text));  // left 37: text 38-42, frame 36-44
    Snapshot s = TakeSnapshot();
    int changed = 0;
    for (int i = 0; i < kScreenBytes; i += 2)
        if (s.cells[i] != before.cells[i] || s.cells[i + 1] != before.cells[i + 1]) ++changed;
    EXPECT_EQ(changed, 9 + 9 + 2 + 5) << "two rules, two bars, the text";
    for (int column : {37, 43}) {
        EXPECT_EQ(CharAt(s, column, 8), CharAt(before, column, 8)) << column;
        EXPECT_EQ(AttrAt(s, column, 8), AttrAt(before, column, 8)) << column;
    }
    ExpectBanner(s, 8, "abcde", 2, 7);
}

// Row 0: the top rule and corners fall off the screen and, counted in
// 8 bits, the side bars' rows run from 255 to 1, so none is drawn.
TEST_F(Banner, OnRow0HasNoTopRowAndNoSideBars)
{
    FillWithPattern();
    Snapshot before = TakeSnapshot();
    Text text = MakeText("ABCD");  // left 37: text 38-41, frame 36-43
    DrawBanner(40, 0, 4, Ref(text));
    Snapshot s = TakeSnapshot();
    EXPECT_EQ(RowText(s, 0, 38, 4), "ABCD");
    for (int column : {36, 37, 42, 43}) {
        EXPECT_EQ(CharAt(s, column, 0), CharAt(before, column, 0)) << column;
        EXPECT_EQ(AttrAt(s, column, 0), AttrAt(before, column, 0)) << column;
    }
    EXPECT_EQ(CharAt(s, 36, 1), kBottomLeft);
    EXPECT_EQ(CharAt(s, 43, 1), kBottomRight);
    for (int column = 37; column <= 42; ++column) EXPECT_EQ(CharAt(s, column, 1), kRule) << column;
    for (int i = 2 * kScreenColumns * 2; i < kScreenBytes; ++i)
        ASSERT_EQ(s.cells[i], before.cells[i]) << "rows 2 to 24 untouched, byte " << i;
    EXPECT_EQ(runState.cursorColumn, 44);
    EXPECT_EQ(runState.cursorRow, 255);
}

// The first and last rows a caller may use keep the whole frame on screen.
TEST_F(Banner, FirstAndLastUsableRowsShowTheWholeFrame)
{
    for (int row : {1, 23}) {
        SCOPED_TRACE("row " + std::to_string(row));
        ResetSimulatedPc();
        Text text = MakeText("Okraj");
        DrawBanner(40, (uint8_t)row, 15, Ref(text));
        ExpectBanner(TakeSnapshot(), row, "Okraj", 15, 7);
    }
}

}  // namespace
