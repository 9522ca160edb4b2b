#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <algorithm>
#include <charconv>
#include <new>
#include <string_view>
#include <unordered_map>
#include "report/report.h"

// ---- values and figures -------------------------------------------------------

DataValue TextValue(const std::string& text)
{
    DataValue value;
    value.kind = DataValue::kText;
    value.text = text;
    return value;
}

DataValue IntegerValue(int64_t number)
{
    DataValue value;
    value.kind = DataValue::kInteger;
    value.integer = number;
    return value;
}

DataValue NumberValue(double number)
{
    DataValue value;
    value.kind = DataValue::kNumber;
    value.number = number;
    return value;
}

DataValue DateValue(int64_t time)
{
    DataValue value;
    value.kind = DataValue::kDate;
    value.integer = time;
    return value;
}

static const char* const kFigureFields[kSummaryFigureCount] = {"cpuScore", "diskByteRate", "diskBlockRate"};

const char* SummaryFigureField(int figure) { return kFigureFields[figure]; }

std::optional<int64_t> MeasuredFigure(const MachineRecord& machine, int figure)
{
    int64_t value = FieldNumber(machine, Field(kFigureFields[figure]));
    if (figure != kCpuScoreFigure && value == 0) return std::nullopt;
    return value;
}

bool FigureNotMeasured(const MachineRecord& machine, const std::string& field)
{
    for (int figure = 0; figure < kSummaryFigureCount; ++figure)
        if (field == kFigureFields[figure]) return !MeasuredFigure(machine, figure);
    return false;
}

std::string FolderOf(const MachineRecord& machine)
{
    size_t slash = machine.path.rfind('/');
    if (slash == std::string::npos) return ".";
    return SafeText(slash == 0 ? "/" : machine.path.substr(0, slash));
}

// ---- the CPU loop's time --------------------------------------------------------

// The constants of selectedCpuClass 1 to 4, as the probe scales the score.
static const int64_t kCpuScoreConstants[4] = {0x1C00240F, 0x18001C11, 0x14000809, 0x17FFF80C};

int64_t CpuScoreConstant(int64_t selectedClass)
{
    return selectedClass >= 1 && selectedClass <= 4 ? kCpuScoreConstants[selectedClass - 1] : 0;
}

std::optional<LoopTicks> LoopTicksFor(int64_t selectedClass, int64_t score)
{
    int64_t constant = CpuScoreConstant(selectedClass);
    if (constant == 0 || score <= 0) return std::nullopt;
    // score = K div (18 D), D = ticks + 1 >= 1, holds for exactly the D with
    // K / (18 (score + 1)) < D <= K / (18 score).
    int64_t lowest = constant / (18 * (score + 1)) + 1, highest = constant / (18 * score);
    if (lowest > highest) return std::nullopt;
    LoopTicks ticks;
    ticks.low = lowest - 1;
    ticks.high = highest - 1;
    return ticks;
}

std::optional<LoopTicks> MachineLoopTicks(const MachineRecord& machine)
{
    return LoopTicksFor(FieldNumber(machine, Field("selectedCpuClass")), FieldNumber(machine, Field("cpuScore")));
}

std::optional<double> LoopDivisor(const MachineRecord& machine)
{
    std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
    if (!ticks) return std::nullopt;
    return (double)(ticks->low + ticks->high) / 2 + 1;
}

bool IsLoopColumn(const std::string& name) { return name == "loopTicks" || name == "loopSeconds"; }

std::optional<double> LoopNumber(const MachineRecord& machine, const std::string& column)
{
    std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
    if (!ticks) return std::nullopt;
    double middle = (double)(ticks->low + ticks->high) / 2;
    return column == "loopSeconds" ? middle / kBiosTicksPerSecond : middle;
}

// ---- ordering and ratios ------------------------------------------------------

bool IsSortField(const std::string& name)
{
    return name == "file" || name == "fileDate" || IsLoopColumn(name) || FindResultField(name) != nullptr;
}

std::string FieldNameList(const char* first)
{
    std::string list = first;
    for (const ResultField& field : kResultFields) list += std::string(", ") + field.name;
    return list;
}

// What a machine is ordered by: a number, or a text for the texts.
struct SortKey {
    int64_t number;
    const std::string* text;
    bool missing;  // a figure not measured: last in either order
};

static SortKey SortKeyOf(const MachineRecord& machine, const std::string& fieldName)
{
    if (fieldName == "file") return {0, &machine.shownPath, false};
    if (fieldName == "fileDate") return {machine.fileTime, nullptr, false};
    if (IsLoopColumn(fieldName)) {
        // The middle of the range, doubled to stay whole.
        std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
        if (!ticks) return {0, nullptr, true};
        return {ticks->low + ticks->high, nullptr, false};
    }
    const ResultField& field = Field(fieldName.c_str());
    if (FigureNotMeasured(machine, fieldName)) return {0, nullptr, true};
    switch (field.type) {
    case kDescriptionField: return {0, &machine.description, false};
    case kOemNameField: return {0, &machine.oemName, false};
    case kModeFlagsField: return {StandardModesSupported(machine), nullptr, false};
    default: return {FieldNumber(machine, field), nullptr, false};
    }
}

// Texts in a reader's order, as the page sorts them: letters whatever their
// case ("alpha" before "Beta"), then by their bytes.
bool TextBefore(const std::string& x, const std::string& y)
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
        if (x.missing || y.missing) return !x.missing && y.missing;
        if (x.text != nullptr) return reverse ? TextBefore(*y.text, *x.text) : TextBefore(*x.text, *y.text);
        return reverse ? x.number < y.number : x.number > y.number;
    });
    // In place, one cycle of the order at a time, each machine moved once:
    // no second copy of the machines.
    std::vector<MachineRecord>& all = *machines;
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == start) continue;
        MachineRecord first = std::move(all[start]);
        size_t at = start;
        for (size_t from = order[at]; from != start; at = from, from = order[at]) {
            MoveMachine(&all[at], &all[from]);
            placed[at] = true;
        }
        MoveMachine(&all[at], &first);
        placed[at] = true;
    }
}

void MoveMachine(MachineRecord* to, MachineRecord* from)
{
    if (to == from) return;
    to->~MachineRecord();
    new (to) MachineRecord(std::move(*from));
}

std::optional<double> Ratio(int32_t value, int32_t reference)
{
    if (reference <= 0) return std::nullopt;
    return (double)value / (double)reference;
}

MachineRatios RatiosOf(const MachineRecord& machine, const MachineRecord& reference)
{
    auto ratio = [&](int figure) -> std::optional<double> {
        std::optional<int64_t> value = MeasuredFigure(machine, figure), base = MeasuredFigure(reference, figure);
        if (!value || !base) return std::nullopt;
        return Ratio((int32_t)*value, (int32_t)*base);
    };
    MachineRatios ratios;
    const ResultField& chosen = Field("selectedCpuClass");
    ratios.otherClass = FieldNumber(machine, chosen) != FieldNumber(reference, chosen);
    // Scores of two classes are not on one scale: only their loop times are.
    if (!ratios.otherClass) ratios.cpuScore = ratio(kCpuScoreFigure);
    std::optional<double> time = LoopDivisor(machine), referenceTime = LoopDivisor(reference);
    if (time && referenceTime) ratios.cpuSpeed = *referenceTime / *time;
    ratios.diskByteRate = ratio(kDiskByteRateFigure);
    ratios.diskBlockRate = ratio(kDiskBlockRateFigure);
    return ratios;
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

// ---- numbers as people read them ----------------------------------------------

std::string GroupedNumber(double value, int decimals)
{
    // As printf's "%.*f" writes it (which to_chars is bound to), without printf.
    char digits[64];
    std::to_chars_result written = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, decimals);
    if (written.ec == std::errc())
        *written.ptr = 0;
    else
        snprintf(digits, sizeof digits, "%.*f", decimals, value);
    std::string text = digits;
    size_t start = text[0] == '-' ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos) end = text.size();
    for (size_t at = end; at > start + 3; at -= 3) text.insert(at - 3, kThousandsSeparator);
    return text;
}

std::string RateText(double bytesPerSecond)
{
    double size = fabs(bytesPerSecond);
    if (size < 1024) {
        bool whole = bytesPerSecond == floor(bytesPerSecond);
        return GroupedNumber(bytesPerSecond, whole ? 0 : 1) + " B/s";
    }
    bool megabytes = size >= 1023.5 * 1024;  // what would round to 1 024 KB/s is 1.00 MB/s
    double value = bytesPerSecond / (megabytes ? 1024.0 * 1024 : 1024.0);
    // Three significant digits: the rates come from a clock of 18.2 ticks a second.
    double shown = fabs(value);
    int decimals = shown < 9.995 ? 2 : shown < 99.95 ? 1 : 0;
    return GroupedNumber(value, decimals) + (megabytes ? " MB/s" : " KB/s");
}

std::string DateText(int64_t time, bool iso)
{
    time_t seconds = (time_t)time;
    struct tm local;
    if (localtime_r(&seconds, &local) == nullptr) return std::to_string(time);
    char text[64];
    if (!iso) {
        strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        return text;
    }
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string stamp = text;
    if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");  // +0100 as ISO 8601 writes it: +01:00
    return stamp;
}

// ---- the columns of the table and the page -----------------------------------

enum ColumnKind {
    kFileColumn,
    kDateColumn,        // the file's modification time
    kDescriptionColumn,
    kNamedCodeColumn,   // a class code shown by its name
    kNumberColumn,      // a number and its unit
    kKilobyteColumn,    // bytes shown as whole KB, as the viewer shows the heap
    kMegabyteColumn,    // bytes shown as whole MB
    kVersionColumn,
    kOemColumn,
    kModeCountColumn,
    kRatioColumn,       // a figure's ratio to the reference
    kLoopTicksColumn,   // the CPU loop's ticks, derived from the score and the class
    kLoopSecondsColumn, // the same in seconds
};

struct ColumnSpec {
    ColumnKind kind;
    const char* name;   // the column's name: "file", the field's, or the ratio's
    TextRef label;      // the viewer's label, or nullptr for the report's own
    const char* ownHeading;
    TextRef unit;
    int ratio;  // 0 none, 1 cpuScore, 2 diskByteRate, 3 diskBlockRate, 4 the CPU's speed
    bool shownByDefault;  // in the table and the page without --columns
    const char* dataUnit;  // the unit of the value in CSV, JSON and the workbook, for its headings
};

// In the order of the table; DataColumnNames has the file's.
static const ColumnSpec kColumns[] = {
    {kFileColumn, "file", nullptr, "Soubor", nullptr, 0, true, nullptr},
    {kDescriptionColumn, "machineDescription", nullptr, "Popis", nullptr, 0, true, nullptr},
    {kNamedCodeColumn, "selectedCpuClass", kChosenCpuLabel.bytes, nullptr, nullptr, 0, true, "kod"},
    {kNamedCodeColumn, "detectedCpu", kDetectedCpuLabel.bytes, nullptr, nullptr, 0, true, "kod"},
    {kNamedCodeColumn, "detectedNpu", kDetectedNpuLabel.bytes, nullptr, nullptr, 0, false, "kod"},
    {kNumberColumn, "cpuScore", kCpuScoreLabel.bytes, nullptr, kUnits.bytes, 1, true, "jednotek"},
    {kLoopTicksColumn, "loopTicks", nullptr, "Smycka CPU (tiky)", nullptr, 0, true, nullptr},
    {kLoopSecondsColumn, "loopSeconds", nullptr, "Smycka CPU (s)", nullptr, 4, true, nullptr},
    {kNumberColumn, "xmsTotalKb", kXmsTotalLabel.bytes, nullptr, kKb.bytes, 0, true, "kB"},
    {kNumberColumn, "xmsLargestKb", kXmsLargestLabel.bytes, nullptr, kKb.bytes, 0, false, "kB"},
    {kNumberColumn, "baseMemoryKb", kBaseMemoryLabel.bytes, nullptr, kKb.bytes, 0, true, "kB"},
    {kKilobyteColumn, "heapFree", kHeapFreeLabel.bytes, nullptr, kKb.bytes, 0, false, "B"},
    {kKilobyteColumn, "heapLargest", kHeapLargestLabel.bytes, nullptr, kKb.bytes, 0, false, "B"},
    {kNumberColumn, "videoMemoryKb", kVideoMemoryLabel.bytes, nullptr, kKb.bytes, 0, true, "kB"},
    {kVersionColumn, "vesaVersion", kVersionLabel.bytes, nullptr, nullptr, 0, true, "slovo, 512 = 2.0"},
    {kOemColumn, "vesaOemName", kOemLabel.bytes, nullptr, nullptr, 0, true, nullptr},
    {kModeCountColumn, "vesaModeFlags", kModesTitle.bytes, nullptr, nullptr, 0, true, "cisla rezimu"},
    {kMegabyteColumn, "diskCapacity", kCapacityLabel.bytes, nullptr, kMb.bytes, 0, true, "B"},
    {kMegabyteColumn, "diskFree", kFreeLabel.bytes, nullptr, kMb.bytes, 0, true, "B"},
    {kNumberColumn, "diskByteRate", kByteRateLabel.bytes, nullptr, kBytesPerSecond.bytes, 2, true, "B/s"},
    {kNumberColumn, "diskBlockRate", kBlockRateLabel.bytes, nullptr, kBytesPerSecond.bytes, 3, true, "B/s"},
    {kDateColumn, "fileDate", nullptr, "Datum souboru", nullptr, 0, true, nullptr},
    {kRatioColumn, "cpuScoreRatio", kCpuScoreLabel.bytes, nullptr, nullptr, 1, false, nullptr},
    {kRatioColumn, "diskByteRateRatio", kByteRateLabel.bytes, nullptr, nullptr, 2, false, nullptr},
    {kRatioColumn, "diskBlockRateRatio", kBlockRateLabel.bytes, nullptr, nullptr, 3, false, nullptr},
    {kRatioColumn, "cpuSpeedRatio", nullptr, "Rychlost CPU (pomer)", nullptr, 4, false, nullptr},
};
// By the ratio's number - 1.
static const char* const kRatioNames[] = {"cpuScoreRatio", "diskByteRateRatio", "diskBlockRateRatio", "cpuSpeedRatio"};
static const char* const kLoopNames[] = {"loopTicks", "loopSeconds"};

// Looked up for every cell: by hash, not one by one.
static const ColumnSpec* FindColumn(const std::string& name)
{
    static const std::unordered_map<std::string_view, const ColumnSpec*> columns = [] {
        std::unordered_map<std::string_view, const ColumnSpec*> all;
        for (const ColumnSpec& column : kColumns) all.emplace(column.name, &column);
        return all;
    }();
    auto found = columns.find(name);
    return found == columns.end() ? nullptr : found->second;
}

bool IsColumnName(const std::string& name) { return FindColumn(name) != nullptr; }

bool IsRatioColumn(const std::string& name)
{
    const ColumnSpec* column = FindColumn(name);
    return column != nullptr && column->kind == kRatioColumn;
}

std::string ColumnNameList()
{
    std::string list = FieldNameList("file, fileDate");
    for (const char* name : kLoopNames) list += std::string(", ") + name;
    for (const char* name : kRatioNames) list += std::string(", ") + name;
    return list;
}

std::vector<std::string> TableColumnNames(const Report& report)
{
    if (!report.columns.empty()) return report.columns;
    std::vector<std::string> names;
    for (const ColumnSpec& column : kColumns)
        if (column.shownByDefault) names.push_back(column.name);
    return names;
}

std::vector<std::string> DataColumnNames(const Report& report)
{
    if (!report.columns.empty()) return report.columns;
    std::vector<std::string> names = {"file", "fileDate"};
    for (const ResultField& field : kResultFields) names.push_back(field.name);
    for (const char* name : kLoopNames) names.push_back(name);
    if (report.hasReference)
        for (const char* name : kRatioNames) names.push_back(name);
    return names;
}

static bool IsNumberColumn(ColumnKind kind)
{
    return kind == kNumberColumn || kind == kKilobyteColumn || kind == kMegabyteColumn || kind == kVersionColumn ||
           kind == kModeCountColumn || kind == kRatioColumn || kind == kDateColumn || kind == kLoopTicksColumn ||
           kind == kLoopSecondsColumn;
}

static std::string ColumnHeading(const ColumnSpec& column)
{
    if (column.label == nullptr) return column.ownHeading;
    if (column.kind == kRatioColumn) return Heading(column.label) + " (pomer)";
    return Heading(column.label);
}

std::string ColumnHeadingOf(const std::string& name) { return ColumnHeading(*FindColumn(name)); }

std::vector<ReportColumn> ReportColumns(const Report& report)
{
    std::vector<ReportColumn> columns;
    for (const std::string& name : TableColumnNames(report)) {
        const ColumnSpec& column = *FindColumn(name);
        columns.push_back({ColumnHeading(column), IsNumberColumn(column.kind), column.name});
    }
    return columns;
}

int ColumnOfSortField(const Report& report, const std::string& field)
{
    std::vector<std::string> names = TableColumnNames(report);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == field) return (int)i;
    return -1;
}

static const std::optional<double>& RatioOf(const MachineRatios& ratios, int which)
{
    return which == 1 ? ratios.cpuScore : which == 2 ? ratios.diskByteRate : which == 3 ? ratios.diskBlockRate
                                                                                         : ratios.cpuSpeed;
}

static std::optional<double> RatioInColumn(const Report& report, size_t index, const ColumnSpec& column)
{
    if (!report.hasReference) return std::nullopt;
    return RatioOf(report.ratios[index], column.ratio);
}

std::optional<double> ColumnRatio(const Report& report, size_t index, const std::string& column)
{
    return RatioInColumn(report, index, *FindColumn(column));
}

// A text of the program's own (a unit, a class's name), decoded once for
// all the cells.
static const std::string& OwnText(TextRef unit)
{
    static std::unordered_map<TextRef, std::string> texts;
    auto found = texts.find(unit);
    if (found == texts.end()) found = texts.emplace(unit, TextOf(unit)).first;
    return found->second;
}

// What the score's ratio to a machine of another chosen class says instead.
static const char kOtherClass[] = "jina trida";

static bool OtherClass(const Report& report, size_t index, const ColumnSpec& column)
{
    return column.ratio == 1 && report.hasReference && report.ratios[index].otherClass;
}

// The loop's ticks ("5 120 tiku", "20 809-20 827 tiku" for a range, with an
// en dash) or seconds ("281.22 s"), as the table and the page show them.
static std::string LoopText(const LoopTicks& ticks, bool seconds)
{
    auto one = [&](int64_t count) { return seconds ? GroupedNumber(count / kBiosTicksPerSecond, 2) : GroupedNumber((double)count, 0); };
    std::string low = one(ticks.low), high = one(ticks.high);
    return (low == high ? low : low + "\u2013" + high) + (seconds ? " s" : " tiku");
}

// A machine's cell in one column; its ratio in parentheses when asked.
static ReportCell CellOf(const Report& report, size_t index, const ColumnSpec& column, bool withRatio)
{
    const MachineRecord& machine = report.machines[index];
    ReportCell cell;
    cell.isNumber = IsNumberColumn(column.kind);
    const ResultField* field = FindResultField(column.name);
    int64_t value = field != nullptr ? FieldNumber(machine, *field) : 0;
    cell.sortNumber = (double)value;
    switch (column.kind) {
    case kFileColumn: cell.text = machine.shownPath; break;
    case kDateColumn:
        cell.text = DateText(machine.fileTime, false);
        cell.sortNumber = (double)machine.fileTime;
        break;
    case kDescriptionColumn: cell.text = machine.description; break;
    case kOemColumn: cell.text = machine.oemName; break;
    case kNamedCodeColumn: {
        // A code without a name shows nothing, as on the viewer.
        TextRef name = CodeName(*field, value);
        if (name != nullptr) cell.text = OwnText(name);
        break;
    }
    case kNumberColumn:
        // A disk rate of 0 was not measured.
        if (column.ratio != 0 && !MeasuredFigure(machine, column.ratio - 1)) {
            cell.text = "-";
            cell.hasValue = false;
            break;
        }
        cell.text = column.ratio > 1 ? RateText((double)value) : GroupedNumber((double)value, 0) + OwnText(column.unit);
        break;
    case kKilobyteColumn: cell.text = GroupedNumber((double)(value >> 10), 0) + OwnText(column.unit); break;
    case kMegabyteColumn:
        // -1 is what DOS answers for a drive it calls invalid.
        cell.text = value == -1 ? "neplatny" : GroupedNumber(Megabytes((int32_t)value), 0) + OwnText(column.unit);
        break;
    case kVersionColumn: cell.text = VersionText(value); break;
    case kModeCountColumn: {
        int supported = StandardModesSupported(machine);
        cell.sortNumber = supported;
        cell.text = ModeCountText(supported);
        break;
    }
    case kRatioColumn: {
        std::optional<double> ratio = RatioInColumn(report, index, column);
        cell.text = OtherClass(report, index, column) ? kOtherClass : RatioText(ratio);
        cell.hasValue = ratio.has_value();
        cell.sortNumber = ratio ? *ratio : 0;
        break;
    }
    case kLoopTicksColumn:
    case kLoopSecondsColumn: {
        std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
        cell.hasValue = ticks.has_value();
        cell.text = ticks ? LoopText(*ticks, column.kind == kLoopSecondsColumn) : "-";
        cell.sortNumber = LoopNumber(machine, column.name).value_or(0);
        break;
    }
    }
    if (withRatio && cell.hasValue && column.kind != kRatioColumn && column.ratio != 0 && report.hasReference)
        cell.text += " (" + (OtherClass(report, index, column) ? std::string(kOtherClass)
                                                               : RatioText(RatioOf(report.ratios[index], column.ratio))) + ")";
    return cell;
}

std::vector<ReportCell> ReportCellsOf(const Report& report, size_t index, const std::vector<std::string>& names)
{
    std::vector<ReportCell> cells;
    cells.reserve(names.size());
    for (const std::string& name : names) {
        const ColumnSpec& column = *FindColumn(name);
        // A figure carries its ratio unless the ratio has a column of its own.
        bool withRatio = column.ratio != 0 &&
                         std::find(names.begin(), names.end(), kRatioNames[column.ratio - 1]) == names.end();
        cells.push_back(CellOf(report, index, column, withRatio));
    }
    return cells;
}

std::vector<ReportCell> ReportCells(const Report& report, size_t index)
{
    return ReportCellsOf(report, index, TableColumnNames(report));
}

std::string ReferenceNote(const Report& report)
{
    std::string note = "Pomery v zavorkach jsou k referencnimu stroji: " + report.reference.shownPath;
    if (!report.reference.description.empty()) note += " (" + report.reference.description + ")";
    return note;
}

std::string ModeList(const MachineRecord& machine)
{
    static const char kHex[] = "0123456789ABCDEF";
    char list[256 * 6];
    size_t length = 0;
    const uint8_t* flags = machine.bytes + kVesaModeFlagsFileOffset;
    // Each mode written in place and kept by moving on when supported: no
    // branch on flags that are as often set as not.
    for (int i = 0; i < 256; ++i) {
        char* at = list + length;  // " 0x1" and two digits: 0x100 + i
        at[0] = ' ', at[1] = '0', at[2] = 'x', at[3] = '1', at[4] = kHex[i >> 4], at[5] = kHex[i & 15];
        length += 6 * (size_t)(flags[i] != 0);
    }
    return length == 0 ? std::string() : std::string(list + 1, length - 1);
}

std::string VersionText(int64_t word) { return std::to_string(word >> 8) + "." + std::to_string(word & 0xFF); }

std::string ModeCountText(int supported)
{
    return std::to_string(supported) + "/" + std::to_string(kStandardModeCount);
}

double LoopSeconds(int64_t ticks) { return round(ticks / kBiosTicksPerSecond * 1000) / 1000; }

// "selectedCpuClassName" for "selectedCpuClass"; nullptr for a column that is no code.
static const ResultField* CodeFieldOfName(const std::string& name)
{
    const std::string suffix = "Name";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return nullptr;
    const ResultField* field = FindResultField(name.substr(0, name.size() - suffix.size()));
    return field != nullptr && field->codeNames != nullptr ? field : nullptr;
}

std::vector<std::string> WithCodeNames(const std::vector<std::string>& columns)
{
    std::vector<std::string> all;
    for (const std::string& column : columns) {
        all.push_back(column);
        const ResultField* field = FindResultField(column);
        if (field != nullptr && field->codeNames != nullptr) all.push_back(column + "Name");
    }
    return all;
}

std::string DataHeadingOf(const std::string& name)
{
    if (const ResultField* field = CodeFieldOfName(name)) return ColumnHeadingOf(field->name);
    const ColumnSpec& column = *FindColumn(name);
    std::string heading = ColumnHeading(column);
    if (column.dataUnit != nullptr) heading += std::string(" (") + column.dataUnit + ")";
    return heading;
}

DataValue DataValueOf(const Report& report, size_t index, const std::string& name)
{
    const MachineRecord& machine = report.machines[index];
    if (const ResultField* codeField = CodeFieldOfName(name)) {
        TextRef codeName = CodeName(*codeField, FieldNumber(machine, *codeField));
        return codeName != nullptr ? TextValue(TextOf(codeName)) : DataValue();
    }
    const ColumnSpec& column = *FindColumn(name);
    if (column.kind == kRatioColumn) {
        std::optional<double> ratio = RatioInColumn(report, index, column);
        return ratio ? NumberValue(RoundedRatio(*ratio)) : DataValue();
    }
    if (column.kind == kFileColumn) return TextValue(machine.shownPath);
    if (column.kind == kDateColumn) return DateValue(machine.fileTime);
    if (column.kind == kLoopTicksColumn || column.kind == kLoopSecondsColumn) {
        // One number a column, for a spreadsheet: the middle of a range (JSON
        // gives the range itself).
        std::optional<double> middle = LoopNumber(machine, column.name);
        if (!middle) return DataValue();
        if (column.kind == kLoopSecondsColumn) return NumberValue(round(*middle * 1000) / 1000);
        return *middle == floor(*middle) ? IntegerValue((int64_t)*middle) : NumberValue(*middle);
    }
    const ResultField& field = Field(column.name);
    switch (field.type) {
    case kDescriptionField: return TextValue(machine.description);
    case kOemNameField: return TextValue(machine.oemName);
    case kModeFlagsField: return TextValue(ModeList(machine));
    default: break;
    }
    if (column.ratio != 0 && !MeasuredFigure(machine, column.ratio - 1)) return DataValue();
    return IntegerValue(FieldNumber(machine, field));
}
