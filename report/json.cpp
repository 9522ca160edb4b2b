// JSON: one object around the machines, with the schema's version and the
// program's, the reference, the machines (the layout's field names in file
// order, each class code followed by its name) and the summary (README.md
// has the schema).
#include <string.h>
#include <nlohmann/json.hpp>
#include "korvanek_version.h"
#include "report/json_writer.h"
#include "report/output.h"
#include "report/report.h"
#include "report/summary.h"

using Json = nlohmann::ordered_json;

static Json ValueJson(const DataValue& value)
{
    switch (value.kind) {
    case DataValue::kText: return Json(value.text);
    case DataValue::kInteger: return Json(value.integer);
    case DataValue::kNumber: return Json(value.number);
    case DataValue::kDate: return Json(DateText(value.integer, true));
    default: return Json(nullptr);
    }
}

// The heading members every document starts with.
static Json Document()
{
    Json document = Json::object();
    document["schemaVersion"] = kJsonSchemaVersion;
    document["generator"] = {{"name", "korvanek-report"}, {"version", KORVANEK_VERSION}};
    return document;
}

// The supported VESA modes' numbers (0x100 + i), as the writer would put
// them, made in one go: the flags are as often set as not, and a branch on
// each costs more than writing every number and keeping the supported ones.
static void WriteModeNumbers(const uint8_t* flags, JsonWriter* writer)
{
    size_t depth = writer->empty.size();  // of the machine's object; the numbers go one deeper
    std::string pad = writer->indent > 0 ? "\n" + std::string((depth + 1) * (size_t)writer->indent, ' ') : "";
    const size_t itemSize = 1 + pad.size() + 3;  // ",", the new line and its indent, three digits
    std::string items(256 * itemSize, ' ');
    size_t length = 0;
    for (int i = 0; i < 256; ++i) {
        char* at = &items[length];
        int mode = 0x100 + i;
        at[0] = ',';
        memcpy(at + 1, pad.data(), pad.size());
        at[itemSize - 3] = (char)('0' + mode / 100);
        at[itemSize - 2] = (char)('0' + mode / 10 % 10);
        at[itemSize - 1] = (char)('0' + mode % 10);
        length += itemSize * (size_t)(flags[i] != 0);
    }
    if (length == 0) {
        JsonRaw(writer, "[]");
        return;
    }
    items.resize(length);
    items[0] = '[';  // in place of the first item's comma
    if (writer->indent > 0) {
        items += '\n';
        items.append(depth * (size_t)writer->indent, ' ');
    }
    items += ']';
    JsonRaw(writer, items);
}

// A loop column: one number, or a range as [lowest, highest]; null for none.
static Json LoopJson(const MachineRecord& machine, const std::string& column)
{
    std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
    if (!ticks) return Json(nullptr);
    auto one = [&](int64_t count) { return column == "loopTicks" ? Json(count) : Json(LoopSeconds(count)); };
    if (ticks->low == ticks->high) return one(ticks->low);
    return Json::array({one(ticks->low), one(ticks->high)});
}

// The same written a value at a time.
static void WriteLoop(const MachineRecord& machine, const std::string& column, JsonWriter* writer)
{
    std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
    if (!ticks) {
        JsonNull(writer);
        return;
    }
    auto one = [&](int64_t count) {
        if (column == "loopTicks")
            JsonInteger(writer, count);
        else
            JsonNumber(writer, LoopSeconds(count));
    };
    if (ticks->low == ticks->high) {
        one(ticks->low);
        return;
    }
    JsonBeginArray(writer);
    one(ticks->low);
    one(ticks->high);
    JsonEndArray(writer);
}

// One machine's column and the members that go with it.
static void WriteColumn(const Report& report, size_t index, const std::string& column, JsonWriter* writer)
{
    const MachineRecord& machine = report.machines[index];
    const ResultField* field = FindResultField(column);
    if (field != nullptr && field->type == kModeFlagsField) {
        JsonKey(writer, column);
        const uint8_t* flags = machine.bytes + kVesaModeFlagsFileOffset;
        WriteModeNumbers(flags, writer);
        JsonKey(writer, "standardVesaModes");
        JsonBeginArray(writer);
        for (const ModeLine& mode : kModeLines)
            if (flags[mode.flagIndex] != 0) JsonString(writer, mode.name);
        JsonEndArray(writer);
        return;
    }
    JsonKey(writer, column);
    if (IsLoopColumn(column)) {
        WriteLoop(machine, column, writer);
        return;
    }
    JsonData(writer, DataValueOf(report, index, column));
    if (field == nullptr) return;
    int64_t value = FieldNumber(machine, *field);
    if (field->codeNames != nullptr) {
        TextRef name = CodeName(*field, value);
        JsonKey(writer, column + "Name");
        if (name != nullptr)
            JsonString(writer, TextOf(name));
        else
            JsonNull(writer);
    }
    if (column == "vesaVersion") {
        JsonKey(writer, "vesaVersionText");
        JsonString(writer, VersionText(value));
    }
}

static void WriteStats(const FigureStats& stats, JsonWriter* writer)
{
    JsonBeginObject(writer);
    JsonKey(writer, "measured");
    JsonInteger(writer, (int64_t)stats.measured);
    JsonKey(writer, "min");
    JsonData(writer, StatValue(stats.minimum));
    JsonKey(writer, "median");
    JsonData(writer, StatValue(stats.median));
    JsonKey(writer, "max");
    JsonData(writer, StatValue(stats.maximum));
    JsonKey(writer, "stdDev");
    JsonData(writer, StatValue(DeviationRounded(stats.deviation)));
    JsonKey(writer, "maxMinRatio");
    if (stats.spread)
        JsonNumber(writer, RoundedRatio(*stats.spread));
    else
        JsonNull(writer);
    if (stats.mixedClasses) {
        JsonKey(writer, "note");
        JsonString(writer, kMixedClassesNote);
    }
    JsonEndObject(writer);
}

static void WriteSummary(const Summary& summary, JsonWriter* writer)
{
    JsonBeginObject(writer);
    JsonKey(writer, "groupBy");
    if (summary.groupBy.empty())
        JsonNull(writer);
    else
        JsonString(writer, summary.groupBy);
    JsonKey(writer, "groups");
    JsonBeginArray(writer);
    for (const SummaryGroup& group : summary.groups) {
        JsonBeginObject(writer);
        JsonKey(writer, "group");
        if (summary.groupBy.empty())
            JsonNull(writer);
        else
            JsonString(writer, group.name);
        JsonKey(writer, "groupValue");
        if (group.value)
            JsonInteger(writer, *group.value);
        else
            JsonNull(writer);
        JsonKey(writer, "count");
        JsonInteger(writer, (int64_t)group.count);
        for (int figure = 0; figure < kSummaryFigureCount; ++figure) {
            JsonKey(writer, SummaryFigureField(figure));
            WriteStats(group.figures[figure], writer);
        }
        JsonEndObject(writer);
    }
    JsonEndArray(writer);
    JsonEndObject(writer);
}

// Written a machine at a time, SpillText after each, in the layout that
// nlohmann::json::dump(2) gives the diff's document.
void WriteJson(const Report& report, std::string* out)
{
    JsonWriter writer;
    writer.out = out;
    writer.indent = 2;
    JsonBeginObject(&writer);
    JsonKey(&writer, "schemaVersion");
    JsonInteger(&writer, kJsonSchemaVersion);
    JsonKey(&writer, "generator");
    JsonBeginObject(&writer);
    JsonKey(&writer, "name");
    JsonString(&writer, "korvanek-report");
    JsonKey(&writer, "version");
    JsonString(&writer, KORVANEK_VERSION);
    JsonEndObject(&writer);
    JsonKey(&writer, "reference");
    if (report.hasReference) {
        JsonBeginObject(&writer);
        JsonKey(&writer, "file");
        JsonString(&writer, report.reference.shownPath);
        JsonKey(&writer, "machineDescription");
        JsonString(&writer, report.reference.description);
        JsonEndObject(&writer);
    } else {
        JsonNull(&writer);
    }
    std::vector<std::string> columns = DataColumnNames(report);
    JsonKey(&writer, "machines");
    JsonBeginArray(&writer);
    for (size_t i = 0; i < report.machines.size(); ++i) {
        JsonBeginObject(&writer);
        for (const std::string& column : columns) WriteColumn(report, i, column, &writer);
        JsonEndObject(&writer);
        SpillText(out);
    }
    JsonEndArray(&writer);
    JsonKey(&writer, "summary");
    WriteSummary(report.summary, &writer);
    JsonEndObject(&writer);
    *out += '\n';
}

void WriteJsonDiff(const MachineDiff& diff, std::string* out)
{
    Json document = Document();
    Json fields = Json::array();
    for (const DiffLine& line : diff.lines) {
        Json one = Json::object();
        one["field"] = line.field;
        if (line.field == "vesaModeFlags") {
            one["a"] = SupportedModes(diff.a);  // as the machines' objects have it
            one["b"] = SupportedModes(diff.b);
        } else if (IsLoopColumn(line.field)) {
            one["a"] = LoopJson(diff.a, line.field);
            one["b"] = LoopJson(diff.b, line.field);
        } else {
            one["a"] = ValueJson(line.a);
            one["b"] = ValueJson(line.b);
        }
        one["same"] = line.same;
        one["ratio"] = line.ratio ? Json(RoundedRatio(*line.ratio)) : Json(nullptr);
        if (!line.ratioNote.empty()) one["ratioNote"] = line.ratioNote;
        fields.push_back(std::move(one));
    }
    document["diff"] = {{"a", diff.a.shownPath}, {"b", diff.b.shownPath}, {"fields", std::move(fields)}};
    *out += document.dump(2);
    *out += '\n';
}
