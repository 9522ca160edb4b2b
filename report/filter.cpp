// --where: which machines a report takes. FIELD OP VALUE, numbers compared
// with < <= = != >= >, texts with = and != (the whole text) or ~ and !~
// (contains), whatever their case.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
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
    if (field == "fileDate") return {true, true};  // a time, and its ISO 8601 text for ~
    if (IsRatioColumn(field) || IsLoopColumn(field)) return {true, false};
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

// A local date as ISO 8601 writes it, 2027-01-02, with a time of day or
// not (2027-01-02T14:03, 2027-01-02 14:03:12): the span it names, in s
// since 1970 UTC.
static bool ParseDate(const std::string& text, double* start, double* end)
{
    struct tm when = {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    char separator = 0;
    int parts = sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used);
    if (parts != 3 || used != 10) return false;
    int precision = 0;  // 0 day, 1 minute, 2 second
    if ((size_t)used < text.size()) {
        int timeUsed = 0;
        const char* rest = text.c_str() + used;
        if (sscanf(rest, "%c%2d:%2d%n", &separator, &hour, &minute, &timeUsed) == 3 && (separator == 'T' || separator == ' ')) {
            precision = 1;
            rest += timeUsed;
            int secondUsed = 0;
            if (*rest == ':' && sscanf(rest, ":%2d%n", &second, &secondUsed) == 1) {
                precision = 2;
                rest += secondUsed;
            }
        }
        if (precision == 0 || *rest != 0) return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    struct tm check = {};
    auto localTime = [&](int addDays, int addSeconds) {
        struct tm at = when;
        at.tm_year = year - 1900;
        at.tm_mon = month - 1;
        at.tm_mday = day + addDays;
        at.tm_hour = hour;
        at.tm_min = minute;
        at.tm_sec = second + addSeconds;
        at.tm_isdst = -1;
        double seconds = (double)mktime(&at);
        check = at;
        return seconds;
    };
    *start = localTime(0, 0);
    if (check.tm_mday != day || check.tm_mon != month - 1) return false;  // 2027-02-30 is no day
    *end = precision == 0 ? localTime(1, 0) : localTime(0, precision == 1 ? 60 : 1);
    return true;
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
    FieldKinds kinds = KindsOf(test->field);
    // Nothing after = or != asks for an empty text (no description, a code
    // without a name); a file's date, a text only for ~, is never empty.
    bool emptyText = kinds.text && test->field != "fileDate" && (op == "=" || op == "!=");
    if (test->value.empty() && !emptyText) {
        *fault = "chybi hodnota za " + op;
        return false;
    }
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
    if (test->field == "fileDate" && !contains) {
        if (!ParseDate(test->value, &test->number, &test->numberEnd)) {
            *fault = "hodnota " + SafeText(test->value) + " neni datum (RRRR-MM-DD, RRRR-MM-DD HH:MM)";
            return false;
        }
        test->byNumber = true;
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
    if (field == "fileDate") {
        *number = (double)machine.fileTime;
        *text = DateText(machine.fileTime, true);
        return;
    }
    if (IsRatioColumn(field)) {
        // The ratio as computed, not as rounded for the formats.
        *number = ColumnRatio(report, index, field);
        return;
    }
    if (IsLoopColumn(field)) {
        // A range by its middle.
        *number = LoopNumber(machine, field);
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
        if (test.field == "fileDate") {
            double end = test.numberEnd;
            if (test.op == "<") return x < y;
            if (test.op == "<=") return x < end;
            if (test.op == ">") return x >= end;
            if (test.op == ">=") return x >= y;
            if (test.op == "=") return x >= y && x < end;
            return x < y || x >= end;
        }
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
