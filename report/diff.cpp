// Two machines field by field (--diff A B): each field of the layout with
// both values, whether they are the same, and for a measurement the ratio
// of B to A.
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
    std::vector<const ResultField*> fields;
    for (const ResultField& field : kResultFields) fields.push_back(&field);
    fields.push_back(nullptr);  // then the file's date, which has no ratio
    for (const ResultField* field : fields) {
        const char* name = field != nullptr ? field->name : "fileDate";
        DiffLine line;
        line.field = name;
        line.heading = ColumnHeadingOf(name);
        line.a = DataValueOf(pair, 0, name);
        line.b = DataValueOf(pair, 1, name);
        line.aText = ReportCellsOf(pair, 0, {name})[0].text;
        line.bText = ReportCellsOf(pair, 1, {name})[0].text;
        line.same = SameValue(line.a, line.b);
        // A figure not measured on either has none, as with --reference.
        line.measures = field != nullptr && HasRatio(*field);
        if (line.measures && line.a.kind == DataValue::kInteger && line.b.kind == DataValue::kInteger)
            line.ratio = Ratio((int32_t)line.b.integer, (int32_t)line.a.integer);
        diff.lines.push_back(std::move(line));
    }
    return diff;
}
