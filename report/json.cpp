// JSON: one object around the machines, with the schema's version and the
// program's, the reference, the machines (the layout's field names in file
// order, each class code followed by its name) and the summary (README.md
// has the schema).
#include <nlohmann/json.hpp>
#include "korvanek_version.h"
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

// A loop column: one number, or a range as [lowest, highest]; null for none.
static Json LoopJson(const MachineRecord& machine, const std::string& column)
{
    std::optional<LoopTicks> ticks = MachineLoopTicks(machine);
    if (!ticks) return Json(nullptr);
    auto one = [&](int64_t count) { return column == "loopTicks" ? Json(count) : Json(LoopSeconds(count)); };
    if (ticks->low == ticks->high) return one(ticks->low);
    return Json::array({one(ticks->low), one(ticks->high)});
}

// One machine's column and the members that go with it.
static void AddColumn(const Report& report, size_t index, const std::string& column, Json* object)
{
    const MachineRecord& machine = report.machines[index];
    const ResultField* field = FindResultField(column);
    if (field != nullptr && field->type == kModeFlagsField) {
        (*object)[column] = SupportedModes(machine);
        Json names = Json::array();
        for (const ModeLine& mode : kModeLines)
            if (machine.bytes[kVesaModeFlagsFileOffset + mode.flagIndex] != 0) names.push_back(mode.name);
        (*object)["standardVesaModes"] = names;
        return;
    }
    if (IsLoopColumn(column)) {
        (*object)[column] = LoopJson(machine, column);
        return;
    }
    (*object)[column] = ValueJson(DataValueOf(report, index, column));
    if (field == nullptr) return;
    int64_t value = FieldNumber(machine, *field);
    if (field->codeNames != nullptr) {
        TextRef name = CodeName(*field, value);
        (*object)[column + "Name"] = name != nullptr ? Json(TextOf(name)) : Json(nullptr);
    }
    if (column == "vesaVersion")
        (*object)["vesaVersionText"] = VersionText(value);
}

static Json StatsJson(const FigureStats& stats)
{
    return {{"measured", stats.measured},
            {"min", ValueJson(StatValue(stats.minimum))},
            {"median", ValueJson(StatValue(stats.median))},
            {"max", ValueJson(StatValue(stats.maximum))},
            {"stdDev", ValueJson(StatValue(DeviationRounded(stats.deviation)))},
            {"maxMinRatio", stats.spread ? Json(RoundedRatio(*stats.spread)) : Json(nullptr)}};
}

static Json SummaryJson(const Summary& summary)
{
    Json object = Json::object();
    object["groupBy"] = summary.groupBy.empty() ? Json(nullptr) : Json(summary.groupBy);
    Json groups = Json::array();
    for (const SummaryGroup& group : summary.groups) {
        Json one = Json::object();
        one["group"] = summary.groupBy.empty() ? Json(nullptr) : Json(group.name);
        one["groupValue"] = group.value ? Json(*group.value) : Json(nullptr);
        one["count"] = group.count;
        for (int figure = 0; figure < kSummaryFigureCount; ++figure)
            one[SummaryFigureField(figure)] = StatsJson(group.figures[figure]);
        groups.push_back(std::move(one));
    }
    object["groups"] = std::move(groups);
    return object;
}

void WriteJson(const Report& report, std::string* out)
{
    Json document = Document();
    if (report.hasReference)
        document["reference"] = {{"file", report.reference.shownPath},
                                 {"machineDescription", report.reference.description}};
    else
        document["reference"] = nullptr;
    std::vector<std::string> columns = DataColumnNames(report);
    Json machines = Json::array();
    for (size_t i = 0; i < report.machines.size(); ++i) {
        Json object = Json::object();
        for (const std::string& column : columns) AddColumn(report, i, column, &object);
        machines.push_back(std::move(object));
    }
    document["machines"] = std::move(machines);
    document["summary"] = SummaryJson(report.summary);
    // Every text is valid UTF-8 by construction, so the dump meets no byte it cannot write.
    *out += document.dump(2);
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
