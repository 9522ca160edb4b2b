// Small helpers of the test-run, probe and saving tests on the simulated PC:
// file contents as text, and a painter that builds the screen a
// user should see, cell by cell, to compare whole snapshots with.
#pragma once
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "state/run_state.h"
#include "platform/files.h"
#include "platform/sim/sim_pc.h"
#include "results/saving.h"
#include "tests/common/scenario.h"

inline std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
inline std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::vector<std::string> FileNames()
{
    std::vector<std::string> names;
    for (const auto& entry : sim.files) names.push_back(entry.first);
    return names;
}

// The screen as it should be, drawn the way the program's Parts describe it.
struct ScreenPainter {
    Snapshot screen;

    // Mode 3 (spaces, light grey on black) or a cleared screen (zeros).
    explicit ScreenPainter(bool mode3 = true)
    {
        for (int i = 0; i < kScreenBytes; i += 2) {
            screen.cells[i] = mode3 ? ' ' : 0;
            screen.cells[i + 1] = mode3 ? 7 : 0;
        }
        screen.cursorColumn = 0;
        screen.cursorRow = 0;
    }

    void Put(int column, int row, uint8_t character, uint8_t attribute)
    {
        screen.cells[(row * kScreenColumns + column) * 2] = character;
        screen.cells[(row * kScreenColumns + column) * 2 + 1] = attribute;
    }

    void Text(int column, int row, uint8_t attribute, const std::string& text)
    {
        for (unsigned char c : text) {
            Put(column, row, c, attribute);
            if (++column == kScreenColumns) {
                column = 0;
                ++row;
            }
        }
    }

    // Characters that keep the attribute their cells hold (a teletype echo).
    void Echo(int column, int row, const std::string& text)
    {
        for (unsigned char c : text) {
            screen.cells[(row * kScreenColumns + column) * 2] = c;
            if (++column == kScreenColumns) {
                column = 0;
                ++row;
            }
        }
    }

    // A framed banner centred on column 40: text in its colour, frame light
    // grey, both on black; the cursor ends right of the top-right corner.
    void Banner(int row, uint8_t colour, const std::string& text)
    {
        int length = (int)text.size() > 70 ? 70 : (int)text.size();
        int left = 40 - length / 2 - 1;
        Text(left + 1, row, colour, text.substr(0, length));
        for (int c = left; c <= left + length + 1; ++c) {
            Put(c, row - 1, 0xCD, 7);
            Put(c, row + 1, 0xCD, 7);
        }
        for (int r = row - 1; r <= row + 1; ++r) {
            Put(left - 1, r, 0xBA, 7);
            Put(left + length + 2, r, 0xBA, 7);
        }
        Put(left - 1, row - 1, 0xC9, 7);
        Put(left - 1, row + 1, 0xC8, 7);
        Put(left + length + 2, row + 1, 0xBC, 7);
        Put(left + length + 2, row - 1, 0xBB, 7);
        Cursor(left + length + 3, row - 1);
    }

    void Cursor(int column, int row)
    {
        screen.cursorColumn = (uint8_t)column;
        screen.cursorRow = (uint8_t)row;
    }
};

inline bool SameCells(const Snapshot& a, const Snapshot& b) { return memcmp(a.cells, b.cells, kScreenBytes) == 0; }

inline bool SameScreen(const Snapshot& a, const Snapshot& b)
{
    return SameCells(a, b) && a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow;
}

// Compares two screens and shows both when they differ.
#define EXPECT_SCREEN_EQ(expected, actual)                                                               \
    EXPECT_TRUE(SameScreen(expected, actual)) << "expected:\n"                                           \
                                              << RenderSnapshot(expected) << "actual:\n"                 \
                                              << RenderSnapshot(actual)
