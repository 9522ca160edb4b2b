// The spreadsheet (--format xlsx): the machines on the sheet "Stroje" with
// the same columns and values as CSV, the summary on "Souhrn". Numbers are
// number cells and texts text cells (a description that starts with "="
// stays a text, never a formula); the heading row is frozen, the columns
// have an autofilter and are as wide as their content.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <xlsxwriter.h>
#include "report/output.h"
#include "report/report.h"
#include "report/summary.h"

// Widths in characters, as a spreadsheet counts them: the widest text and a
// margin, within reason for descriptions of 254 characters.
static const double kMarginWidth = 2, kWidestColumn = 60;

static size_t ShownWidth(const DataValue& value)
{
    char text[64];
    switch (value.kind) {
    case DataValue::kText: return DisplayWidth(value.text);
    case DataValue::kInteger: return std::to_string(value.integer).size();
    case DataValue::kNumber: return (size_t)snprintf(text, sizeof text, "%.10g", value.number);
    default: return 0;
    }
}

// One sheet: the heading row, then the rows of values.
struct Sheet {
    lxw_worksheet* worksheet;
    std::vector<size_t> widths;
    lxw_row_t rows = 0;
};

static lxw_error WriteRow(Sheet* sheet, const std::vector<DataValue>& values, lxw_format* format)
{
    lxw_error error = LXW_NO_ERROR;
    sheet->widths.resize(std::max(sheet->widths.size(), values.size()), 0);
    for (size_t c = 0; c < values.size() && error == LXW_NO_ERROR; ++c) {
        const DataValue& value = values[c];
        lxw_col_t column = (lxw_col_t)c;
        if (value.kind == DataValue::kText)
            error = worksheet_write_string(sheet->worksheet, sheet->rows, column, value.text.c_str(), format);
        else if (value.kind == DataValue::kInteger)
            error = worksheet_write_number(sheet->worksheet, sheet->rows, column, (double)value.integer, format);
        else if (value.kind == DataValue::kNumber)
            error = worksheet_write_number(sheet->worksheet, sheet->rows, column, value.number, format);
        sheet->widths[c] = std::max(sheet->widths[c], ShownWidth(value));
    }
    ++sheet->rows;
    return error;
}

static lxw_error FinishSheet(Sheet* sheet)
{
    worksheet_freeze_panes(sheet->worksheet, 1, 0);
    for (size_t c = 0; c < sheet->widths.size(); ++c)
        worksheet_set_column(sheet->worksheet, (lxw_col_t)c, (lxw_col_t)c,
                             std::min(kWidestColumn, (double)sheet->widths[c] + kMarginWidth), nullptr);
    if (sheet->widths.empty()) return LXW_NO_ERROR;
    return worksheet_autofilter(sheet->worksheet, 0, 0, sheet->rows - 1, (lxw_col_t)(sheet->widths.size() - 1));
}

static lxw_error WriteSheets(const Report& report, lxw_workbook* workbook)
{
    lxw_format* heading = workbook_add_format(workbook);
    format_set_bold(heading);
    Sheet machines = {workbook_add_worksheet(workbook, "Stroje"), {}, 0};
    Sheet summary = {workbook_add_worksheet(workbook, "Souhrn"), {}, 0};
    if (machines.worksheet == nullptr || summary.worksheet == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;

    std::vector<std::string> columns = DataColumnNames(report);
    std::vector<DataValue> row;
    for (const std::string& column : columns) row.push_back(TextValue(column));
    lxw_error error = WriteRow(&machines, row, heading);
    for (size_t i = 0; i < report.machines.size() && error == LXW_NO_ERROR; ++i) {
        row.clear();
        for (const std::string& column : columns) row.push_back(DataValueOf(report, i, column));
        error = WriteRow(&machines, row, nullptr);
    }
    if (error == LXW_NO_ERROR) error = FinishSheet(&machines);

    std::vector<std::string> groupColumns = SummaryDataColumns(report.summary);
    row.clear();
    for (const std::string& column : groupColumns) row.push_back(TextValue(column));
    if (error == LXW_NO_ERROR) error = WriteRow(&summary, row, heading);
    for (size_t g = 0; g < report.summary.groups.size() && error == LXW_NO_ERROR; ++g) {
        row.clear();
        for (const std::string& column : groupColumns) row.push_back(SummaryDataValue(report.summary, g, column));
        error = WriteRow(&summary, row, nullptr);
    }
    if (error == LXW_NO_ERROR) error = FinishSheet(&summary);
    return error;
}

bool WriteXlsx(const Report& report, std::string* out, std::string* fault)
{
    // The library writes a file of its name; the report takes its bytes, so
    // that -o puts them in place as it does every format's. The guard
    // removes it on return, as an end signal meanwhile does.
    const char* folder = getenv("TMPDIR");
    ScratchGuard guard;
    int fd = guard.Make(std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/korvanek-report-XXXXXX");
    if (fd < 0) {
        *fault = "docasny soubor nelze vytvorit (" + ErrorCause(errno) + ")";
        return false;
    }
    close(fd);
    const std::string scratch = guard.Path();
    // Rows go out as they are written, so 100,000 machines take little memory.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(scratch.c_str(), &options);
    lxw_error error = workbook == nullptr ? LXW_ERROR_MEMORY_MALLOC_FAILED : WriteSheets(report, workbook);
    lxw_error closed = workbook == nullptr ? LXW_NO_ERROR : workbook_close(workbook);
    if (error == LXW_NO_ERROR) error = closed;
    if (error == LXW_NO_ERROR) {
        std::ifstream in(scratch, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (in.bad()) {
            *fault = "docasny soubor nelze precist";
            return false;
        }
        *out = bytes.str();
    }
    if (error != LXW_NO_ERROR) *fault = std::string("tabulku nelze vytvorit (") + lxw_strerror(error) + ")";
    return error == LXW_NO_ERROR;
}
