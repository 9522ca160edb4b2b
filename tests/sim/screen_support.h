// Small helpers for the console, banner, results file, viewer and driver
// tests: a fresh simulated PC for direct calls, cell access, 806-byte
// results file images and a banner check.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "state/run_state.h"
#include "platform/common/text_screen.h"
#include "platform/files.h"
#include "platform/sim/sim_pc.h"
#include "tests/common/scenario.h"
#include "tests/sim/sim_checks.h"

namespace screen_support {

inline uint8_t CharAt(const Snapshot& s, int column, int row) { return s.cells[(row * kScreenColumns + column) * 2]; }
inline uint8_t AttrAt(const Snapshot& s, int column, int row)
{
    return s.cells[(row * kScreenColumns + column) * 2 + 1];
}

// Characters of a row from a column, as a string of bytes.
inline std::string RowText(const Snapshot& s, int row, int column, int count)
{
    return SnapshotRow(s, row).substr(column, count);
}

// A length-prefixed text from bytes (at most 255).
inline Text MakeText(const std::string& bytes)
{
    Text text = {};
    text.length = (uint8_t)(bytes.size() > 255 ? 255 : bytes.size());
    memcpy(text.chars, bytes.data(), text.length);
    return text;
}

using sim_checks::IsBlankMode3;

// An 806-byte results file, set field by field at its file offsets.
struct ResultImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(806);

    ResultImage& U8(int offset, uint8_t value)
    {
        bytes.at(offset) = value;
        return *this;
    }
    ResultImage& U16(int offset, uint16_t value)
    {
        bytes.at(offset) = (uint8_t)value;
        bytes.at(offset + 1) = (uint8_t)(value >> 8);
        return *this;
    }
    ResultImage& S32(int offset, int32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes.at(offset + i) = (uint8_t)((uint32_t)value >> (8 * i));
        return *this;
    }
    // A length-prefixed string: the length byte, then the characters.
    ResultImage& Str(int offset, const std::string& text, int lengthByte = -1)
    {
        bytes.at(offset) = (uint8_t)(lengthByte < 0 ? text.size() : lengthByte);
        for (size_t i = 0; i < text.size(); ++i) bytes.at(offset + 1 + i) = (uint8_t)text[i];
        return *this;
    }
};

// File offsets of the results file fields.
namespace offsets {
const int kCpuClass = 0;
const int kDescription = 1;
const int kModeFlags = 256;
const int kDetectedCpu = 512;
const int kDetectedNpu = 513;
const int kXmsTotalKb = 514;
const int kXmsLargestKb = 516;
const int kBaseMemoryKb = 518;
const int kHeapFree = 520;
const int kHeapLargest = 522;
const int kVideoMemoryKb = 524;
const int kOemName = 528;
const int kVesaVersion = 784;
const int kDiskCapacity = 786;
const int kDiskFree = 790;
const int kDiskByteRate = 794;
const int kDiskBlockRate = 798;
const int kCpuScore = 802;
}  // namespace offsets

// Checks that a banner with this (already cut) text stands centred on
// column 40 of the row: text in textAttr, frame glyphs in frameAttr.
inline void ExpectBanner(const Snapshot& s, int row, const std::string& shownText, uint8_t textAttr,
                         uint8_t frameAttr)
{
    int length = (int)shownText.size();
    int left = 40 - length / 2 - 1;
    int right = left + length + 2;
    EXPECT_EQ(RowText(s, row, left + 1, length), shownText) << "banner text on row " << row;
    for (int c = 0; c < length; ++c) EXPECT_EQ(AttrAt(s, left + 1 + c, row), textAttr) << "text column " << left + 1 + c;
    struct Glyph {
        int column, row;
        uint8_t character;
    } glyphs[] = {{left - 1, row - 1, 0xC9}, {right, row - 1, 0xBB}, {left - 1, row + 1, 0xC8},
                  {right, row + 1, 0xBC},    {left - 1, row, 0xBA},    {right, row, 0xBA}};
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(CharAt(s, g.column, g.row), g.character) << "frame at " << g.column << "," << g.row;
        EXPECT_EQ(AttrAt(s, g.column, g.row), frameAttr) << "frame at " << g.column << "," << g.row;
    }
    for (int c = left; c <= left + length + 1; ++c) {
        EXPECT_EQ(CharAt(s, c, row - 1), 0xCD) << "top rule column " << c;
        EXPECT_EQ(CharAt(s, c, row + 1), 0xCD) << "bottom rule column " << c;
    }
}

using sim_checks::SectionsOfState;

// Keys typed ahead of a message that drops one waiting key and then reads
// one (the usage text, the loader's and the saver's failures): with none or
// one typed ahead the message waits for the script's key; with two the
// second ends it at once; with three the third stays queued.
struct KeysAheadCase {
    std::vector<uint16_t> ahead;
    size_t keyWaits;
    size_t keysLeft;
};
inline const std::vector<KeysAheadCase> kKeysAheadOfAMessage = {
    {{}, 1, 0},
    {{'a'}, 1, 0},
    {{'a', 'b'}, 0, 0},
    {{'a', 'b', 'c'}, 0, 1},
};

// Puts the case's keys in the keyboard buffer before the run starts.
inline void TypeAhead(const KeysAheadCase& c)
{
    for (uint16_t key : c.ahead) sim.keysTypedAhead.keys.push_back(BiosKeyFor(key));
}

}  // namespace screen_support
