// Two machines field by field (--diff A B): each field of the layout, the
// CPU loop's time and the file's date with both values, whether they are
// the same, and for a measurement the ratio of B to A.
#include "report/report.h"

// The fields whose ratio tells something: the amounts and the figures, not
// the codes, texts or the version word.
static bool HasRatio(const ResultField& field)
{
    return field.type == kSigned32Field ||
           (field.type == kUnsigned16Field && std::string(field.name) != "vesaVersion");
}

static bool SameValue(const DataValue& a, const DataValue& b)
{
    return a.kind == b.kind && a.text == b.text && a.integer == b.integer && a.number == b.number;
}

MachineDiff DiffMachines(const MachineRecord& a, const MachineRecord& b)
{
    MachineDiff diff;
    diff.a = a;
    diff.b = b;
    Report pair;
    pair.machines = {a, b};
    // A column of both: the values, the texts and whether they are the same.
    auto lineOf = [&](const char* name) {
        DiffLine line;
        line.field = name;
        line.heading = ColumnHeadingOf(name);
        line.a = DataValueOf(pair, 0, name);
        line.b = DataValueOf(pair, 1, name);
        line.aText = ReportCellsOf(pair, 0, {name})[0].text;
        line.bText = ReportCellsOf(pair, 1, {name})[0].text;
        line.same = SameValue(line.a, line.b);
        return line;
    };
    const ResultField& chosen = Field("selectedCpuClass");
    for (const ResultField& field : kResultFields) {
        DiffLine line = lineOf(field.name);
        // A figure not measured on either has none, as with --reference.
        line.measures = HasRatio(field);
        if (line.measures && line.a.kind == DataValue::kInteger && line.b.kind == DataValue::kInteger)
            line.ratio = Ratio((int32_t)line.b.integer, (int32_t)line.a.integer);
        // Scores of two chosen classes are not on one scale.
        if (line.field == "cpuScore" && FieldNumber(a, chosen) != FieldNumber(b, chosen)) {
            line.ratio = std::nullopt;
            line.ratioNote = "jina trida";
        }
        diff.lines.push_back(std::move(line));
    }
    // The loop's time, derived from each one's score and class, compares
    // any two: B / A of the times as the score counts them (ticks plus one).
    std::optional<double> aTime = LoopDivisor(a), bTime = LoopDivisor(b);
    for (const char* name : {"loopTicks", "loopSeconds"}) {
        DiffLine line = lineOf(name);
        line.measures = true;
        if (aTime && bTime) line.ratio = *bTime / *aTime;
        diff.lines.push_back(std::move(line));
    }
    // Then the file's date, which has no ratio.
    diff.lines.push_back(lineOf("fileDate"));
    return diff;
}
