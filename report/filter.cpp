// --where: which machines a report takes. FIELD OP VALUE, numbers compared
// with < <= = != >= >, texts with = and != (the whole text) or ~ and !~
// (contains), whatever their case.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "report/report.h"

static const char* const kOperators[] = {"<=", ">=", "!=", "!~", "<", ">", "=", "~"};

static std::string Trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

static std::string Lowered(std::string text)
{
    for (char& c : text) c = (char)tolower((unsigned char)c);
    return text;
}

// What a field offers a test: a number, a text, or both.
struct FieldKinds {
    bool number, text;
};

static FieldKinds KindsOf(const std::string& field)
{
    if (field == "file" || field == "folder") return {false, true};
    if (IsRatioColumn(field)) return {true, false};
    const ResultField& layout = Field(field.c_str());
    if (layout.type == kDescriptionField || layout.type == kOemNameField) return {false, true};
    if (layout.type == kModeFlagsField || layout.codeNames != nullptr || field == "vesaVersion") return {true, true};
    return {true, false};
}

static bool ParseNumber(const std::string& text, double* number)
{
    if (text.empty()) return false;
    char* end = nullptr;
    *number = strtod(text.c_str(), &end);
    return *end == 0 && isfinite(*number);
}

bool ParseWhere(const std::string& expression, bool hasReference, WhereTest* test, std::string* fault)
{
    size_t at = expression.find_first_of("<>=!~");
    if (at == std::string::npos) {
        *fault = "chybi operator (< <= = != >= > ~ !~)";
        return false;
    }
    std::string op;
    for (const char* candidate : kOperators)
        if (expression.compare(at, strlen(candidate), candidate) == 0) {
            op = candidate;
            break;
        }
    if (op.empty()) {
        *fault = "neznamy operator (< <= = != >= > ~ !~)";
        return false;
    }
    test->field = Trimmed(expression.substr(0, at));
    test->op = op;
    test->value = Trimmed(expression.substr(at + op.size()));
    if (test->field.empty()) {
        *fault = "chybi pole pred " + op;
        return false;
    }
    if (test->field != "folder" && !IsColumnName(test->field)) {
        *fault = "nezname pole " + SafeText(test->field) + " (folder, " + ColumnNameList() + ")";
        return false;
    }
    if (IsRatioColumn(test->field) && !hasReference) {
        *fault = test->field + " potrebuje --reference";
        return false;
    }
    if (test->value.empty()) {
        *fault = "chybi hodnota za " + op;
        return false;
    }
    FieldKinds kinds = KindsOf(test->field);
    bool contains = op == "~" || op == "!~";
    bool ordered = op == "<" || op == "<=" || op == ">" || op == ">=";
    if (contains && !kinds.text) {
        *fault = test->field + " je cislo: " + op + " plati jen pro texty";
        return false;
    }
    if (ordered && !kinds.number) {
        *fault = test->field + " je text: " + op + " plati jen pro cisla";
        return false;
    }
    // "-" is "not measured" for a number; a text is compared with it as it is.
    test->none = test->value == "-" && !contains && kinds.number;
    if (test->none) {
        if (op != "=" && op != "!=") {
            *fault = "- (nezmereno) plati jen s = a !=";
            return false;
        }
        return true;
    }
    double number = 0;
    bool isNumber = ParseNumber(test->value, &number);
    // A VESA version as the viewer writes it: 2.0 is the word 200h.
    unsigned major = 0, minor = 0;
    char rest = 0;
    if (test->field == "vesaVersion" && sscanf(test->value.c_str(), "%u.%u%c", &major, &minor, &rest) == 2) {
        number = major * 256.0 + minor;
        isNumber = true;
    }
    if (!contains && kinds.number && (isNumber || !kinds.text)) {
        if (!isNumber) {
            *fault = "hodnota " + SafeText(test->value) + " neni cislo";
            return false;
        }
        test->byNumber = true;
        test->number = number;
    }
    if (ordered && !test->byNumber) {
        *fault = "hodnota " + SafeText(test->value) + " neni cislo";
        return false;
    }
    return true;
}

// A machine's number and text for a test's field; no number for a figure not
// measured or a ratio there is none of.
static void ValuesOf(const Report& report, size_t index, const std::string& field, std::optional<double>* number,
                     std::string* text)
{
    const MachineRecord& machine = report.machines[index];
    if (field == "file") {
        *text = machine.shownPath;
        return;
    }
    if (field == "folder") {
        *text = FolderOf(machine);
        return;
    }
    if (IsRatioColumn(field)) {
        // The ratio as computed, not as rounded for the formats.
        *number = ColumnRatio(report, index, field);
        return;
    }
    const ResultField& layout = Field(field.c_str());
    switch (layout.type) {
    case kDescriptionField: *text = machine.description; return;
    case kOemNameField: *text = machine.oemName; return;
    case kModeFlagsField:
        *number = StandardModesSupported(machine);
        *text = ModeList(machine);
        return;
    default: break;
    }
    DataValue value = DataValueOf(report, index, field);
    if (value.kind == DataValue::kInteger) *number = (double)value.integer;
    int64_t raw = FieldNumber(machine, layout);
    if (layout.codeNames != nullptr) {
        TextRef name = CodeName(layout, raw);
        if (name != nullptr) *text = TextOf(name);
    } else if (field == "vesaVersion") {
        *text = VersionText(raw);
    }
}

static bool Holds(const Report& report, size_t index, const WhereTest& test)
{
    std::optional<double> number;
    std::string text;
    ValuesOf(report, index, test.field, &number, &text);
    if (test.none) return (test.op == "=") == !number.has_value();
    if (test.byNumber) {
        // A figure not measured meets no comparison.
        if (!number) return false;
        double x = *number, y = test.number;
        if (test.op == "<") return x < y;
        if (test.op == "<=") return x <= y;
        if (test.op == ">") return x > y;
        if (test.op == ">=") return x >= y;
        if (test.op == "=") return x == y;
        return x != y;
    }
    std::string have = Lowered(text), want = Lowered(test.value);
    if (test.op == "~") return have.find(want) != std::string::npos;
    if (test.op == "!~") return have.find(want) == std::string::npos;
    if (test.op == "=") return have == want;
    return have != want;
}

void FilterMachines(Report* report, const std::vector<WhereTest>& tests)
{
    if (tests.empty()) return;
    // In place, the kept ones moved forward: no second copy of the machines.
    std::vector<MachineRecord>& machines = report->machines;
    size_t kept = 0;
    for (size_t i = 0; i < machines.size(); ++i) {
        bool holds = true;
        for (const WhereTest& test : tests) holds = holds && Holds(*report, i, test);
        if (!holds) continue;
        MoveMachine(&machines[kept], &machines[i]);
        if (report->hasReference) report->ratios[kept] = report->ratios[i];
        ++kept;
    }
    machines.erase(machines.begin() + (ptrdiff_t)kept, machines.end());
    if (report->hasReference) report->ratios.resize(kept);
}
