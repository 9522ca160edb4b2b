// The table's value texts are the viewer's own: each file shown by the
// viewer on the simulated PC, the text after each label read off its
// screen, and the report's cell of the same file beside it. The report
// groups thousands, gives a rate in the unit its size calls for and calls a
// drive of -1 bytes invalid; the numbers under them are the viewer's.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include "platform/sim/sim_pc.h"
#include "report/report.h"
#include "tests/report/report_fixtures.h"

namespace {

// The viewer's screen of a view run of the file, at its key wait.
Snapshot ViewerScreen(const ResultBytes& file)
{
    sim = SimPc{};
    sim.files["R.RES"].bytes.assign(file.bytes.begin(), file.bytes.end());
    sim.argument = "R.RES";
    sim.keyScript = {Keys({'q'})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    return sim.transcript.empty() ? Snapshot{} : sim.transcript[0];
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// The text after a label on a row, up to `end` (where the mode list or the
// next value starts).
std::string ValueAfter(const Snapshot& screen, int row, const char* label, int end)
{
    std::string line = SnapshotRow(screen, row);
    size_t at = line.find(label);
    if (at == std::string::npos) return "<no label '" + std::string(label) + "'>";
    size_t start = at + strlen(label);
    return Trimmed(line.substr(start, end - start));
}

// The standard modes the viewer shows in green.
// A cell's text as the viewer writes its number: thousands not grouped, a
// rate in B/s, an invalid drive (-1 B) as the 0 MB the viewer shows.
std::string AsViewerWrites(const ReportCell& cell, bool rate)
{
    if (rate && cell.text != "-") return std::to_string((long long)cell.sortNumber) + " B/s";
    if (cell.text == "neplatny") return cell.sortNumber == -1 ? "0 MB" : "<neplatny for " + std::to_string(cell.sortNumber) + ">";
    std::string text = cell.text;
    for (size_t at; (at = text.find("\u202F")) != std::string::npos;) text.erase(at, 3);
    return text;
}

int GreenModes(const Snapshot& screen)
{
    int green = 0;
    for (int row = 5; row < 22; ++row) green += screen.cells[(row * kScreenColumns + 50) * 2 + 1] == 2;
    return green;
}

TEST(ReportAndViewer, EveryValueTextIsTheViewersOwn)
{
    ResultBytes allModes = ResultBytes().NoModes();
    for (uint16_t mode : {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x10D, 0x10E, 0x10F, 0x110, 0x111,
                          0x112, 0x113, 0x114, 0x115})
        allModes.Mode(mode, 0x80);
    const ResultBytes files[] = {
        ResultBytes(),
        allModes.Mode(0x108).Mode(0x1FF),
        ResultBytes().NoModes().U8(layout::kCpuClass, 0).U8(layout::kDetectedCpu, 3).U16(layout::kVesaVersion, 0x0110),
        ResultBytes()
            .U8(layout::kCpuClass, 255)
            .U8(layout::kDetectedCpu, 255)
            .U16(layout::kXmsTotalKb, 65535)
            .U16(layout::kBaseMemoryKb, 0)
            .S32(layout::kVideoMemoryKb, INT32_MIN)
            .U16(layout::kVesaVersion, 0xFFFF)
            .S32(layout::kDiskCapacity, -1)
            .S32(layout::kDiskFree, 1048575)
            // The least a measured pass gives (0 is not measured: a dash in the
            // report); a longer one runs into the mode list on the viewer.
            .S32(layout::kDiskByteRate, 1)
            .S32(layout::kDiskBlockRate, INT32_MIN)
            .S32(layout::kCpuScore, -1),
        ResultBytes().U8(layout::kCpuClass, 1).U8(layout::kDetectedCpu, 0).S32(layout::kDiskCapacity, INT32_MAX)
            .S32(layout::kDiskFree, -1048577).S32(layout::kCpuScore, 0),
    };
    // Report column, viewer row, label, and where its value ends on the screen.
    const struct {
        const char* column;
        int row;
        const char* label;
        int end;
        bool rate;
    } values[] = {
        {"selectedCpuClass", 4, "Udany typ CPU: ", 48, false},
        {"detectedCpu", 5, "Zjisteny typ CPU: ", 48, false},
        {"cpuScore", 20, "Vykon hlavniho procesoru: ", 48, false},
        {"xmsTotalKb", 8, "Velikost pameti XMS: ", 48, false},
        {"baseMemoryKb", 10, "Velikost konvencni pameti: ", 48, false},
        {"videoMemoryKb", 23, "Velikost VRAM: ", 80, false},
        {"vesaVersion", 23, "Verze VESA BIOSu: ", 50, false},
        {"diskCapacity", 14, "Kapacita aktualniho disku: ", 48, false},
        {"diskFree", 15, "Volne misto na HDD: ", 48, false},
        {"diskByteRate", 17, "Prenosova rychlost HDD po bytech: ", 50, true},
        {"diskBlockRate", 18, "Prenosova rychlost HDD po KB: ", 50, true},
    };
    for (size_t f = 0; f < sizeof files / sizeof files[0]; ++f) {
        Snapshot screen = ViewerScreen(files[f]);
        Report report;
        MachineRecord machine;
        memcpy(machine.bytes, files[f].bytes.data(), sizeof machine.bytes);
        machine.path = "R.RES";
        DecodeMachine(&machine);
        report.machines.push_back(machine);
        for (const auto& v : values)
            EXPECT_EQ(AsViewerWrites(ReportCellsOf(report, 0, {v.column})[0], v.rate),
                      ValueAfter(screen, v.row, v.label, v.end))
                << "file " << f << ", " << v.label;
        EXPECT_EQ(ReportCellsOf(report, 0, {"vesaModeFlags"})[0].text, std::to_string(GreenModes(screen)) + "/17")
            << "file " << f;
        // The fields the table shows when chosen with --columns.
        const struct {
            const char* column;
            int row;
            const char* label;
        } chosen[] = {
            {"detectedNpu", 6, "Zjisteny typ NPU: "},
            {"xmsLargestKb", 9, "Nejvetsi blok pameti XMS: "},
            {"heapFree", 11, "Volna konvencni pamet: "},
            {"heapLargest", 12, "Nejvetsi blok konvencni RAM: "},
        };
        for (const auto& c : chosen)
            EXPECT_EQ(AsViewerWrites(ReportCellsOf(report, 0, {c.column})[0], false), ValueAfter(screen, c.row, c.label, 48))
                << "file " << f << ", " << c.label;
        EXPECT_NE(SnapshotRow(screen, 2).find("Vysledky mereni: " + ReportCellsOf(report, 0, {"machineDescription"})[0].text), std::string::npos) << "file " << f;
    }
}

}  // namespace
