// The CP437 glyph table and its inverse.
#include <gtest/gtest.h>
#include <set>
#include "platform/common/cp437.h"

namespace {

struct GlyphCase {
    uint8_t code;
    uint16_t codePoint;
};

// The PC picture glyphs where a terminal has control codes, the frame
// characters of the banner and a few from each block of the upper half.
const GlyphCase kGlyphCases[] = {
    {0x01, 0x263A}, {0x03, 0x2665}, {0x07, 0x2022}, {0x08, 0x25D8}, {0x0A, 0x25D9}, {0x0D, 0x266A},
    {0x10, 0x25BA}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x7F, 0x2302}, {0x41, 0x0041},
    {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D},
    {0xC8, 0x255A}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
    {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0},
};

TEST(Cp437, GlyphsOfChosenCodes)
{
    for (const GlyphCase& row : kGlyphCases) {
        EXPECT_EQ(kCp437Unicode[row.code], row.codePoint) << std::hex << (int)row.code;
        EXPECT_EQ(Cp437FromUnicode(row.codePoint), row.code) << std::hex << (int)row.code;
    }
}

TEST(Cp437, ZeroAndFfAreBlank)
{
    EXPECT_EQ(kCp437Unicode[0x00], 0x20);
    EXPECT_EQ(kCp437Unicode[0xFF], 0x20);
    EXPECT_EQ(Cp437FromUnicode(0x20), 0x20);
}

// No glyph is a control code, and apart from the blanks each code has its own.
TEST(Cp437, GlyphsAreDistinctAndPrintable)
{
    std::set<uint16_t> seen;
    for (int code = 0x01; code <= 0xFE; ++code) {
        uint16_t codePoint = kCp437Unicode[code];
        EXPECT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) << std::hex << code;
        EXPECT_TRUE(seen.insert(codePoint).second) << "duplicate glyph at " << std::hex << code;
        EXPECT_EQ(Cp437FromUnicode(codePoint), code);
    }
}

TEST(Cp437, CodePointWithoutGlyph)
{
    EXPECT_EQ(Cp437FromUnicode(0x20AC), -1);  // euro sign
    EXPECT_EQ(Cp437FromUnicode(0x0007), -1);  // a control code is no glyph
    EXPECT_EQ(Cp437FromUnicode(0x1F600), -1);
}

}  // namespace
