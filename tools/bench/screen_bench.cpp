// Bytes the Linux program sends its terminal for a view run, beside a tight
// encoding of the viewer screen worked out here on its own: what an encoder
// that knows the whole screen at once needs to draw it on a cleared 80x25
// terminal. The program's figure counts every byte of the run (the clear at
// start, the blank mode 3 screen, the viewer, the blank screen after the key
// and the restore at the end).
//
// The tight encoding: the terminal is cleared (ED) in the colour most blank
// cells have, then each row is drawn left to right. Cells that show what the
// clear left cost nothing; the cursor is moved only where the next cell to
// draw is not the next one written (the cheapest of CUP, CUF, CR LF and
// writing the skipped blanks again); the colour is set once per run of
// equal attributes with only the SGR parameters that change; a run of blanks
// of another colour is erased (ECH, or EL to the end of the row) where that
// is shorter than spaces; at the end the cursor is placed with one CUP.
//
// Usage: screen_bench   (run from anywhere; the results files are the tests')
#include <stdio.h>
#include <algorithm>
#include <string>
#include <vector>
#include "platform/common/cp437.h"
#include "tests/host/host_run.h"

namespace {

const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Digits(int value)
{
    return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

int Utf8Bytes(uint8_t code)
{
    uint32_t glyph = kCp437Unicode[code];
    return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : 3;
}

bool Blank(uint8_t code, uint8_t attribute)
{
    return kCp437Unicode[code] == 0x20 && !(attribute & 0x80);
}

// SGR from one attribute to another: only the parameters that change, all
// of them after a 0 when the first is unknown (-1).
int SgrBytes(int from, int to)
{
    if (from == to) return 0;
    int foreground = ((to & 8) ? 90 : 30) + kAnsi[to & 7];
    int background = 40 + kAnsi[(to >> 4) & 7];
    if (from < 0) return 2 + 2 + 2 + 1 + 2 + ((to & 0x80) ? 2 : 0) + 1;  // ESC [ 0 ; ff ; bb [; 5] m
    std::vector<int> parameters;
    if ((from & 15) != (to & 15)) parameters.push_back(foreground);
    if ((from & 0x70) != (to & 0x70)) parameters.push_back(background);
    if ((from & 0x80) != (to & 0x80)) parameters.push_back((to & 0x80) ? 5 : 25);
    int bytes = 3 + (int)parameters.size() - 1;
    for (int p : parameters) bytes += Digits(p);
    return bytes;
}

int CsiBytes(int n)
{
    return 3 + (n == 1 ? 0 : Digits(n));
}

int CupBytes(int column, int row)
{
    if (column == 0) return CsiBytes(row + 1);
    return 4 + (row > 0 ? Digits(row + 1) : 0) + Digits(column + 1);
}

// The cheapest move of the cursor from (fromColumn, fromRow) to a cell; the
// cells skipped are blank in the fill colour.
int MoveBytes(int fromColumn, int fromRow, int column, int row, int attribute, int fill)
{
    if (fromColumn == column && fromRow == row) return 0;
    // Past the last column the next glyph goes to the next row's first cell.
    if (fromColumn == kScreenColumns && column == 0 && row == fromRow + 1) return 0;
    int best = CupBytes(column, row);
    if (fromRow == row && fromColumn >= 0 && column > fromColumn) {
        best = std::min(best, CsiBytes(column - fromColumn));
        if (attribute == fill) best = std::min(best, column - fromColumn);
    }
    if (fromRow >= 0 && row == fromRow + 1) best = std::min(best, 2 + (column > 0 ? CsiBytes(column) : 0));
    return best;
}

int TightBytes(const Snapshot& screen)
{
    int counts[128] = {};
    for (int i = 0; i < kScreenBytes; i += 2)
        if (Blank(screen.cells[i], screen.cells[i + 1])) ++counts[screen.cells[i + 1]];
    int fill = 7;
    for (int a = 0; a < 128; ++a)
        if (counts[a] > counts[fill]) fill = a;
    int bytes = SgrBytes(-1, fill) + 4;  // ED
    int attribute = fill, column = -1, row = -1;
    auto cell = [&](int c, int r) { return &screen.cells[(r * kScreenColumns + c) * 2]; };
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns;) {
            const uint8_t* at = cell(c, r);
            if (Blank(at[0], at[1]) && at[1] == fill) {
                ++c;
                continue;
            }
            bytes += MoveBytes(column, row, c, r, attribute, fill);
            bytes += SgrBytes(attribute, at[1]);
            attribute = at[1];
            row = r;
            if (!Blank(at[0], at[1])) {
                bytes += Utf8Bytes(at[0]);
                column = ++c;
                continue;
            }
            int end = c;
            while (end < kScreenColumns && Blank(cell(end, r)[0], cell(end, r)[1]) && cell(end, r)[1] == at[1]) ++end;
            int count = end - c;
            if (end == kScreenColumns && 3 < count) {
                bytes += 3;  // EL
                column = c;
            } else if (CsiBytes(count) < count) {
                bytes += CsiBytes(count);  // ECH; the next move goes past it
                column = c;
            } else {
                bytes += count;
                column = end;
            }
            c = end;
        }
    }
    bytes += CupBytes(screen.cursorColumn, screen.cursorRow);
    return bytes;
}

struct ViewCase {
    const char* what;
    const char* scenario;  // in the format of tests/scenarios/*.scn
};

}  // namespace

int main()
{
    const ViewCase cases[] = {
        {"sample.res (typical)", "file SAMPLE.RES from data/sample.res\narg SAMPLE.RES\nkeys \"q\"\n"},
        {"control_bytes.res", "file CTRL.RES from data/control_bytes.res\narg CTRL.RES\nkeys \"q\"\n"},
    };
    printf("view run on an 80x25 terminal: bytes sent, and a tight encoding of the viewer screen\n");
    printf("  %-24s %10s %10s %7s\n", "results file", "sent", "tight", "ratio");
    int failures = 0;
    for (const ViewCase& c : cases) {
        Scenario scenario;
        std::string error;
        if (!ParseScenario(c.scenario, KORVANEK_SCENARIO_DIR, &scenario, &error)) {
            fprintf(stderr, "%s: %s\n", c.what, error.c_str());
            return 1;
        }
        HostRun run = RunScenarioOnHost(scenario);
        if (!run.fault.empty() || run.transcript.keyWaits.size() != 1) {
            fprintf(stderr, "%s: the view run did not go as scripted: %s\n", c.what, run.fault.c_str());
            ++failures;
            continue;
        }
        int tight = TightBytes(run.transcript.keyWaits[0]);
        printf("  %-24s %10zu %10d %7.2f\n", c.what, run.terminalOutput.size(), tight,
               (double)run.terminalOutput.size() / tight);
    }
    return failures == 0 ? 0 : 1;
}
