// CSV after RFC 4180: a heading row of the column names (the layout's field
// names), one row per machine, CRLF line ends, UTF-8. With --group-by each
// record starts with its kind, "machine" or "group", and carries the
// machine's columns and the summary's, the other kind's left empty.
#include <string.h>
#include <charconv>
#include "report/output.h"
#include "report/report.h"
#include "report/summary.h"

// A field in quotes, its quotes doubled, when it holds the separator, a quote or a line end.
static void AppendField(const std::string& text, char separator, std::string* out)
{
    bool plain = true;
    for (char c : text) plain = plain && c != separator && c != '"' && c != '\r' && c != '\n';
    if (plain) {
        *out += text;
        return;
    }
    *out += '"';
    for (char c : text) {
        if (c == '"') *out += '"';
        *out += c;
    }
    *out += '"';
}

// Whether a spreadsheet opening the CSV would take the text for a formula
// (=HYPERLINK(...), @SUM(A1:A9), -2+3) or a DDE command.
bool StartsLikeFormula(const std::string& text)
{
    return !text.empty() && strchr("=+-@\t\r", text[0]) != nullptr;
}

// A number is quoted too when it holds the separator (a digit, '-' or '.');
// a text that starts like a formula gets a leading "'" unless raw.
static void AppendValue(const DataValue& value, const CsvOptions& options, std::string* out)
{
    char separator = options.separator;
    char text[64];
    switch (value.kind) {
    case DataValue::kNone: break;  // an empty field
    case DataValue::kText:
        AppendField(!options.raw && StartsLikeFormula(value.text) ? "'" + value.text : value.text, separator, out);
        break;
    case DataValue::kInteger: {
        std::to_chars_result end = std::to_chars(text, text + sizeof text, value.integer);
        AppendField(std::string(text, end.ptr), separator, out);
        break;
    }
    case DataValue::kDate: AppendField(DateText(value.integer, true), separator, out); break;
    case DataValue::kNumber: {
        std::to_chars_result end = std::to_chars(text, text + sizeof text, value.number);
        AppendField(std::string(text, end.ptr), separator, out);
        break;
    }
    }
}

static void AppendRecord(const std::vector<DataValue>& values, const CsvOptions& options, std::string* out)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) *out += options.separator;
        AppendValue(values[i], options, out);
    }
    *out += "\r\n";
}

void WriteCsv(const Report& report, std::string* out, const CsvOptions& options)
{
    std::vector<std::string> columns = WithCodeNames(DataColumnNames(report));
    bool withGroups = !report.summary.groupBy.empty();
    std::vector<std::string> groupColumns;
    if (withGroups) groupColumns = SummaryDataColumns(report.summary);

    std::vector<DataValue> record;
    if (withGroups) record.push_back(TextValue("record"));
    for (const std::string& column : columns) record.push_back(TextValue(column));
    for (const std::string& column : groupColumns) record.push_back(TextValue(column));
    AppendRecord(record, options, out);
    for (size_t i = 0; i < report.machines.size(); ++i) {
        record.clear();
        if (withGroups) record.push_back(TextValue("machine"));
        for (const std::string& column : columns) record.push_back(DataValueOf(report, i, column));
        record.resize(record.size() + groupColumns.size());
        AppendRecord(record, options, out);
        SpillText(out);
    }
    for (size_t g = 0; withGroups && g < report.summary.groups.size(); ++g) {
        record.assign(1, TextValue("group"));
        record.resize(1 + columns.size());
        for (const std::string& column : groupColumns) record.push_back(SummaryDataValue(report.summary, g, column));
        AppendRecord(record, options, out);
    }
}
