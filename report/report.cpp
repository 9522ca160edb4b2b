#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include "report/report.h"

bool IsSortField(const std::string& name) { return name == "file" || FindResultField(name) != nullptr; }

std::string SortFieldList()
{
    std::string list = "file";
    for (const ResultField& field : kResultFields) list += std::string(", ") + field.name;
    return list;
}

// What a machine is ordered by: a number, or a text for the texts.
struct SortKey {
    int64_t number;
    const std::string* text;
};

static SortKey SortKeyOf(const MachineRecord& machine, const std::string& fieldName)
{
    if (fieldName == "file") return {0, &machine.shownPath};
    const ResultField& field = Field(fieldName.c_str());
    switch (field.type) {
    case kDescriptionField: return {0, &machine.description};
    case kOemNameField: return {0, &machine.oemName};
    case kModeFlagsField: return {StandardModesSupported(machine), nullptr};
    default: return {FieldNumber(machine, field), nullptr};
    }
}

// Texts in a reader's order, as the page sorts them: letters whatever their
// case ("alpha" before "Beta"), then by their bytes.
static bool TextBefore(const std::string& x, const std::string& y)
{
    size_t length = std::min(x.size(), y.size());
    for (size_t i = 0; i < length; ++i) {
        int a = tolower((unsigned char)x[i]), b = tolower((unsigned char)y[i]);
        if (a != b) return a < b;
    }
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

void SortMachines(std::vector<MachineRecord>* machines, const std::string& field, bool reverse)
{
    std::vector<SortKey> keys;
    keys.reserve(machines->size());
    for (const MachineRecord& machine : *machines) keys.push_back(SortKeyOf(machine, field));
    std::vector<size_t> order(machines->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        if (x.text != nullptr) return reverse ? TextBefore(*y.text, *x.text) : TextBefore(*x.text, *y.text);
        return reverse ? x.number < y.number : x.number > y.number;
    });
    std::vector<MachineRecord> sorted;
    sorted.reserve(machines->size());
    for (size_t i : order) sorted.push_back(std::move((*machines)[i]));
    machines->swap(sorted);
}

std::optional<double> Ratio(int32_t value, int32_t reference)
{
    if (reference <= 0) return std::nullopt;
    return (double)value / (double)reference;
}

MachineRatios RatiosOf(const MachineRecord& machine, const MachineRecord& reference)
{
    auto ratio = [&](const char* name) {
        const ResultField& field = Field(name);
        return Ratio((int32_t)FieldNumber(machine, field), (int32_t)FieldNumber(reference, field));
    };
    return {ratio("cpuScore"), ratio("diskByteRate"), ratio("diskBlockRate")};
}

std::string RatioText(const std::optional<double>& ratio)
{
    if (!ratio) return "-";
    char text[64];
    double size = fabs(*ratio);
    if (size == 0) return "0x";
    if (size >= 0.995) {
        snprintf(text, sizeof text, "%.1fx", *ratio);
        return text;
    }
    // Two significant digits below 1, so that a machine hundreds of times
    // slower than the reference still shows how much (0.0017x, not 0.00x).
    int decimals = 1 - (int)floor(log10(size));
    if (size * pow(10, decimals) >= 99.5) --decimals;  // 0.0996 rounds to 0.10
    snprintf(text, sizeof text, "%.*fx", decimals, *ratio);
    return text;
}

double RoundedRatio(double ratio)
{
    // Three decimals; below 0.1 three significant digits, so that a machine
    // far slower than the reference does not come out as 0.
    double size = fabs(ratio);
    if (size == 0) return 0.0;
    int decimals = size < 0.1 ? 2 - (int)floor(log10(size)) : 3;
    double scale = pow(10, decimals);
    double rounded = round(ratio * scale) / scale;
    return rounded == 0 ? 0.0 : rounded;  // no "-0"
}

// ---- the columns of the table and the page -----------------------------------

enum ColumnKind {
    kFileColumn,
    kDescriptionColumn,
    kNamedCodeColumn,   // a class code shown by its name
    kNumberColumn,      // a number and its unit
    kMegabyteColumn,    // bytes shown as whole MB
    kVersionColumn,
    kOemColumn,
    kModeCountColumn,
};

struct ColumnSpec {
    ColumnKind kind;
    const char* field;  // the field shown, or nullptr for the file
    TextRef label;      // the viewer's label, or nullptr for the report's own
    const char* ownHeading;
    TextRef unit;
    int ratio;  // 0 none, 1 cpuScore, 2 diskByteRate, 3 diskBlockRate
};

static const ColumnSpec kColumns[] = {
    {kFileColumn, nullptr, nullptr, "Soubor", nullptr, 0},
    {kDescriptionColumn, "machineDescription", nullptr, "Popis", nullptr, 0},
    {kNamedCodeColumn, "selectedCpuClass", kChosenCpuLabel.bytes, nullptr, nullptr, 0},
    {kNamedCodeColumn, "detectedCpu", kDetectedCpuLabel.bytes, nullptr, nullptr, 0},
    {kNumberColumn, "cpuScore", kCpuScoreLabel.bytes, nullptr, kUnits.bytes, 1},
    {kNumberColumn, "xmsTotalKb", kXmsTotalLabel.bytes, nullptr, kKb.bytes, 0},
    {kNumberColumn, "baseMemoryKb", kBaseMemoryLabel.bytes, nullptr, kKb.bytes, 0},
    {kNumberColumn, "videoMemoryKb", kVideoMemoryLabel.bytes, nullptr, kKb.bytes, 0},
    {kVersionColumn, "vesaVersion", kVersionLabel.bytes, nullptr, nullptr, 0},
    {kOemColumn, "vesaOemName", kOemLabel.bytes, nullptr, nullptr, 0},
    {kModeCountColumn, "vesaModeFlags", kModesTitle.bytes, nullptr, nullptr, 0},
    {kMegabyteColumn, "diskCapacity", kCapacityLabel.bytes, nullptr, kMb.bytes, 0},
    {kMegabyteColumn, "diskFree", kFreeLabel.bytes, nullptr, kMb.bytes, 0},
    {kNumberColumn, "diskByteRate", kByteRateLabel.bytes, nullptr, kBytesPerSecond.bytes, 2},
    {kNumberColumn, "diskBlockRate", kBlockRateLabel.bytes, nullptr, kBytesPerSecond.bytes, 3},
};

static bool IsNumberColumn(ColumnKind kind)
{
    return kind == kNumberColumn || kind == kMegabyteColumn || kind == kVersionColumn || kind == kModeCountColumn;
}

std::vector<ReportColumn> ReportColumns()
{
    std::vector<ReportColumn> columns;
    for (const ColumnSpec& column : kColumns)
        columns.push_back({column.label != nullptr ? Heading(column.label) : column.ownHeading, IsNumberColumn(column.kind)});
    return columns;
}

int ColumnOfSortField(const std::string& field)
{
    for (size_t i = 0; i < sizeof kColumns / sizeof kColumns[0]; ++i) {
        const char* shown = kColumns[i].field != nullptr ? kColumns[i].field : "file";
        if (field == shown) return (int)i;
    }
    return -1;
}

std::vector<ReportCell> ReportCells(const Report& report, size_t index)
{
    const MachineRecord& machine = report.machines[index];
    std::vector<ReportCell> cells;
    for (const ColumnSpec& column : kColumns) {
        ReportCell cell;
        cell.isNumber = IsNumberColumn(column.kind);
        const ResultField* field = column.field != nullptr ? &Field(column.field) : nullptr;
        int64_t value = field != nullptr ? FieldNumber(machine, *field) : 0;
        cell.sortNumber = (double)value;
        switch (column.kind) {
        case kFileColumn: cell.text = machine.shownPath; break;
        case kDescriptionColumn: cell.text = machine.description; break;
        case kOemColumn: cell.text = machine.oemName; break;
        case kNamedCodeColumn: {
            // A code without a name shows nothing, as on the viewer.
            TextRef name = CodeName(*field, value);
            if (name != nullptr) cell.text = TextOf(name);
            break;
        }
        case kNumberColumn: cell.text = std::to_string(value) + TextOf(column.unit); break;
        case kMegabyteColumn:
            cell.text = std::to_string(Megabytes((int32_t)value)) + TextOf(column.unit);
            break;
        case kVersionColumn:
            cell.text = std::to_string(value >> 8) + "." + std::to_string(value & 0xFF);
            break;
        case kModeCountColumn:
            cell.sortNumber = StandardModesSupported(machine);
            cell.text = std::to_string(StandardModesSupported(machine)) + "/" + std::to_string(kStandardModeCount);
            break;
        }
        if (column.ratio != 0 && report.hasReference) {
            const MachineRatios& ratios = report.ratios[index];
            const std::optional<double>& ratio =
                column.ratio == 1 ? ratios.cpuScore : column.ratio == 2 ? ratios.diskByteRate : ratios.diskBlockRate;
            cell.text += " (" + RatioText(ratio) + ")";
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::string ReferenceNote(const Report& report)
{
    std::string note = "Pomery v zavorkach jsou k referencnimu stroji: " + report.reference.shownPath;
    if (!report.reference.description.empty()) note += " (" + report.reference.description + ")";
    return note;
}
