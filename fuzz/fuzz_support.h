// Shared by the fuzz targets on the simulated PC: a failed property prints
// what it saw and aborts, so that libFuzzer keeps the input as a crash.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "state/run_state.h"
#include "platform/common/text_screen.h"
#include "platform/sim/sim_pc.h"
#include "tests/sim/sim_checks.h"

namespace fuzz {

// The screen as rows of characters, '.' for a zero byte, for failure reports.
inline void PrintScreen(const char* title, const Snapshot& s)
{
    fprintf(stderr, "%s:\n", title);
    for (int row = 0; row < kScreenRows; ++row) {
        std::string line;
        for (int column = 0; column < kScreenColumns; ++column) {
            uint8_t c = s.cells[(row * kScreenColumns + column) * 2];
            line += c == 0 ? '.' : c < 0x20 || c >= 0x7F ? '?' : (char)c;
        }
        fprintf(stderr, "  |%s|\n", line.c_str());
    }
}

[[noreturn]] inline void Fail(const char* property, const std::string& detail)
{
    fprintf(stderr, "\nPROPERTY FAILED: %s\n  %s\n  exit code %d, %zu key waits\n", property, detail.c_str(),
            sim.exitCode, sim.transcript.size());
    if (!sim.transcript.empty()) PrintScreen("last key wait", sim.transcript.back());
    PrintScreen("final screen", sim.finalScreen);
    abort();
}

inline void Check(bool holds, const char* property, const std::string& detail = "")
{
    if (!holds) Fail(property, detail);
}

using sim_checks::SectionsOfState;

// The first differing offset of two byte strings, as text.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

using sim_checks::IsBlankMode3;

// The cells a screen should hold, painted from its layout.
struct Painter {
    uint8_t cells[kScreenBytes];

    explicit Painter(bool mode3)
    {
        for (int i = 0; i < kScreenBytes; i += 2) {
            cells[i] = mode3 ? ' ' : 0;
            cells[i + 1] = mode3 ? 7 : 0;
        }
    }

    // Text from the column on, wrapping after column 79, nothing past row 24.
    void Text(int column, int row, uint8_t attribute, const uint8_t* text, size_t length)
    {
        for (size_t i = 0; i < length && row < kScreenRows; ++i) {
            cells[(row * kScreenColumns + column) * 2] = text[i];
            cells[(row * kScreenColumns + column) * 2 + 1] = attribute;
            if (++column == kScreenColumns) {
                column = 0;
                ++row;
            }
        }
    }
    void Text(int column, int row, uint8_t attribute, const std::string& text)
    {
        Text(column, row, attribute, (const uint8_t*)text.data(), text.size());
    }

    // A framed banner centred on column 40: the text (at most 70 characters)
    // in its colour, the double frame in light grey.
    void Banner(int row, uint8_t colour, const std::string& text)
    {
        int length = text.size() > 70 ? 70 : (int)text.size();
        int left = 40 - length / 2 - 1;
        int right = left + length + 2;
        Text(left + 1, row, colour, text.substr(0, length));
        std::string rule(length + 2, '\xCD');
        Text(left, row - 1, 7, rule);
        Text(left, row + 1, 7, rule);
        Text(left - 1, row - 1, 7, "\xC9");
        Text(left - 1, row, 7, "\xBA");
        Text(left - 1, row + 1, 7, "\xC8");
        Text(right, row - 1, 7, "\xBB");
        Text(right, row, 7, "\xBA");
        Text(right, row + 1, 7, "\xBC");
    }

    // The first cell that differs from the snapshot, or -1.
    int FirstDifference(const Snapshot& s) const
    {
        for (int i = 0; i < kScreenBytes; ++i)
            if (cells[i] != s.cells[i]) return i / 2;
        return -1;
    }

    void CheckEqual(const Snapshot& s, const char* property) const
    {
        int cell = FirstDifference(s);
        if (cell < 0) return;
        Snapshot expected;
        memcpy(expected.cells, cells, kScreenBytes);
        PrintScreen("expected", expected);
        PrintScreen("seen", s);
        Fail(property, "first difference at column " + std::to_string(cell % kScreenColumns) + ", row " +
                           std::to_string(cell / kScreenColumns));
    }
};

}  // namespace fuzz
