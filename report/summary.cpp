#include "report/summary.h"
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include <map>
#include <set>

bool IsGroupField(const std::string& name) { return name == "folder" || FindResultField(name) != nullptr; }

std::optional<double> Median(std::vector<double>* numbers)
{
    if (numbers->empty()) return std::nullopt;
    size_t middle = numbers->size() / 2;
    std::nth_element(numbers->begin(), numbers->begin() + middle, numbers->end());
    double upper = (*numbers)[middle];
    if (numbers->size() % 2 == 1) return upper;
    double lower = *std::max_element(numbers->begin(), numbers->begin() + middle);
    return (lower + upper) / 2;
}

// What a machine is grouped by: its value as the table shows it and, for a
// number or code field, the number (groups of numbers are ordered by it).
struct GroupKey {
    std::string name;
    std::optional<int64_t> value;
};

static GroupKey GroupKeyOf(const MachineRecord& machine, const std::string& groupBy)
{
    if (groupBy == "folder") return {FolderOf(machine), std::nullopt};
    const ResultField& field = Field(groupBy.c_str());
    switch (field.type) {
    case kDescriptionField: return {machine.description, std::nullopt};
    case kOemNameField: return {machine.oemName, std::nullopt};
    case kModeFlagsField: {
        int count = StandardModesSupported(machine);
        return {ModeCountText(count), count};
    }
    default: break;
    }
    // A disk rate not measured: a group of its own, named as the table shows
    // it, after the measured ones.
    if (FigureNotMeasured(machine, groupBy)) return {"-", std::nullopt};
    int64_t value = FieldNumber(machine, field);
    if (field.codeNames != nullptr) {
        TextRef name = CodeName(field, value);
        return {name != nullptr ? TextOf(name) : "kod " + std::to_string(value), value};
    }
    if (groupBy == "vesaVersion") return {VersionText(value), value};
    return {std::to_string(value), value};
}

static FigureStats StatsOf(std::vector<double>* values)
{
    FigureStats stats;
    stats.measured = values->size();
    if (values->empty()) return stats;
    stats.minimum = *std::min_element(values->begin(), values->end());
    stats.maximum = *std::max_element(values->begin(), values->end());
    if (*stats.minimum > 0) stats.spread = *stats.maximum / *stats.minimum;
    if (values->size() >= 2) {
        double sum = 0, squares = 0;
        for (double value : *values) sum += value;
        double mean = sum / (double)values->size();
        for (double value : *values) squares += (value - mean) * (value - mean);
        stats.deviation = sqrt(squares / (double)(values->size() - 1));
    }
    stats.median = Median(values);
    return stats;
}

Summary SummarizeMachines(const std::vector<MachineRecord>& machines, const std::string& groupBy)
{
    Summary summary;
    summary.groupBy = groupBy;
    if (groupBy == "folder")
        summary.groupHeading = "Adresar";
    else if (!groupBy.empty())
        summary.groupHeading = ColumnHeadingOf(groupBy);

    // The members of each group, in the order the groups are first met.
    std::vector<GroupKey> keys;
    std::vector<std::vector<size_t>> members;
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < machines.size(); ++i) {
        GroupKey key = groupBy.empty() ? GroupKey() : GroupKeyOf(machines[i], groupBy);
        auto found = byName.emplace(key.name, keys.size());
        if (found.second) {
            keys.push_back(key);
            members.emplace_back();
        }
        members[found.first->second].push_back(i);
    }
    if (machines.empty() && groupBy.empty()) {
        keys.emplace_back();
        members.emplace_back();
    }

    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (keys[a].value && keys[b].value) return *keys[a].value < *keys[b].value;
        if (keys[a].value.has_value() != keys[b].value.has_value()) return keys[a].value.has_value();
        return TextBefore(keys[a].name, keys[b].name);
    });
    const ResultField& chosen = Field("selectedCpuClass");
    for (size_t g : order) {
        SummaryGroup group;
        group.name = keys[g].name;
        group.value = keys[g].value;
        group.count = members[g].size();
        for (int figure = 0; figure < kSummaryFigureCount; ++figure) {
            std::vector<double> values;
            values.reserve(members[g].size());
            std::set<int64_t> classes;
            for (size_t i : members[g]) {
                std::optional<int64_t> value = MeasuredFigure(machines[i], figure);
                if (!value) continue;
                values.push_back((double)*value);
                if (figure == kCpuScoreFigure) classes.insert(FieldNumber(machines[i], chosen));
            }
            if (classes.size() > 1) {
                // A median of an XT's and a Pentium's scores reads as a
                // figure of neither: the loop's time compares them.
                group.figures[figure].measured = values.size();
                group.figures[figure].mixedClasses = true;
            } else {
                group.figures[figure] = StatsOf(&values);
            }
        }
        group.members = std::move(members[g]);
        summary.groups.push_back(std::move(group));
    }
    return summary;
}

std::optional<double> DeviationRounded(const std::optional<double>& deviation)
{
    if (!deviation) return std::nullopt;
    return round(*deviation * 10) / 10;
}

std::string FigureText(int figure, const std::optional<double>& value)
{
    if (!value) return "-";
    if (figure != kCpuScoreFigure) return RateText(*value);
    // Whole numbers as they are; a median between two has one decimal.
    return GroupedNumber(*value, *value == floor(*value) ? 0 : 1) + TextOf(kUnits.bytes);
}

std::string SummaryTitle(const Summary& summary)
{
    if (summary.groupBy.empty()) return "Souhrn vsech stroju";
    return "Souhrn podle: " + summary.groupHeading;
}

const char* const kMixedClassesNote = "ruzne tridy";

static const char* const kStatNames[5] = {"min", "median", "max", "sm. odch.", "max/min"};

std::vector<ReportColumn> SummaryColumns(const Summary& summary)
{
    std::vector<ReportColumn> columns;
    if (!summary.groupBy.empty()) columns.push_back({summary.groupHeading, false, ""});
    columns.push_back({"Pocet stroju", true, ""});
    for (int figure = 0; figure < kSummaryFigureCount; ++figure) {
        std::string heading = ColumnHeadingOf(SummaryFigureField(figure));
        for (const char* stat : kStatNames) columns.push_back({heading + " " + stat, true, ""});
    }
    return columns;
}

std::vector<ReportCell> SummaryCells(const Summary& summary, size_t index)
{
    const SummaryGroup& group = summary.groups[index];
    std::vector<ReportCell> cells;
    if (!summary.groupBy.empty()) {
        ReportCell name;
        name.text = group.name;
        if (group.value) name.sortNumber = (double)*group.value;
        cells.push_back(name);
    }
    ReportCell count;
    count.text = std::to_string(group.count);
    count.isNumber = true;
    count.sortNumber = (double)group.count;
    cells.push_back(count);
    for (int figure = 0; figure < kSummaryFigureCount; ++figure) {
        const FigureStats& stats = group.figures[figure];
        for (const std::optional<double>* value :
             {&stats.minimum, &stats.median, &stats.maximum, &stats.deviation, &stats.spread}) {
            ReportCell cell;
            cell.isNumber = true;
            cell.text = stats.mixedClasses          ? kMixedClassesNote
                        : value == &stats.spread    ? RatioText(*value)
                        : value == &stats.deviation ? FigureText(figure, DeviationRounded(*value))
                                                    : FigureText(figure, *value);
            cell.hasValue = value->has_value();
            cell.sortNumber = value->value_or(0);
            cells.push_back(cell);
        }
    }
    return cells;
}

static const char* const kStatSuffixes[6] = {"Measured", "Min", "Median", "Max", "StdDev", "MaxMinRatio"};

std::vector<std::string> SummaryDataColumns(const Summary& summary)
{
    std::vector<std::string> columns;
    if (!summary.groupBy.empty()) columns.push_back("group");
    columns.push_back("count");
    for (int figure = 0; figure < kSummaryFigureCount; ++figure)
        for (const char* suffix : kStatSuffixes) columns.push_back(std::string(SummaryFigureField(figure)) + suffix);
    return columns;
}

DataValue StatValue(const std::optional<double>& stat)
{
    if (!stat) return DataValue();
    // A median between two whole numbers may be a half.
    if (*stat == (double)(int64_t)*stat) return IntegerValue((int64_t)*stat);
    return NumberValue(*stat);
}

std::string SummaryDataHeading(const Summary& summary, const std::string& column)
{
    if (column == "group") return summary.groupBy.empty() ? "Skupina" : summary.groupHeading;
    if (column == "count") return "Pocet stroju";
    static const char* const kStatHeadings[6] = {"zmereno", "min", "median", "max", "sm. odch.", "max/min"};
    for (int figure = 0; figure < kSummaryFigureCount; ++figure) {
        std::string field = SummaryFigureField(figure);
        if (column.compare(0, field.size(), field) != 0) continue;
        for (int stat = 0; stat < 6; ++stat)
            if (column.substr(field.size()) == kStatSuffixes[stat]) {
                // The ratio's unit as the table writes its values, "1.2x".
                const char* unit = stat == 0                   ? "stroju"
                                   : stat == 5                 ? "x"
                                   : figure == kCpuScoreFigure ? "jednotek"
                                                               : "B/s";
                return ColumnHeadingOf(field) + " " + kStatHeadings[stat] + " (" + unit + ")";
            }
    }
    return column;
}

DataValue SummaryDataValue(const Summary& summary, size_t index, const std::string& column)
{
    const SummaryGroup& group = summary.groups[index];
    if (column == "group") return TextValue(group.name);
    if (column == "count") return IntegerValue((int64_t)group.count);
    for (int figure = 0; figure < kSummaryFigureCount; ++figure) {
        std::string field = SummaryFigureField(figure);
        if (column.compare(0, field.size(), field) != 0) continue;
        std::string suffix = column.substr(field.size());
        const FigureStats& stats = group.figures[figure];
        if (suffix == "Measured") return IntegerValue((int64_t)stats.measured);
        if (suffix == "Min") return StatValue(stats.minimum);
        if (suffix == "Median") return StatValue(stats.median);
        if (suffix == "Max") return StatValue(stats.maximum);
        if (suffix == "StdDev") return StatValue(DeviationRounded(stats.deviation));
        if (suffix == "MaxMinRatio") return stats.spread ? NumberValue(RoundedRatio(*stats.spread)) : DataValue();
    }
    return DataValue();
}
