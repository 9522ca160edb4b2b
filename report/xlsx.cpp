// The spreadsheet (--format xlsx): the machines on the sheet "Stroje" with
// the same columns and values as CSV, the summary on "Souhrn", each row
// labelled by its group. Numbers are number cells (exact, shown with their
// thousands grouped) and texts text cells (a description that starts with
// "=" stays a text, never a formula), the file's date a date cell; the
// headings are the viewer's labels with the values' units. The heading row
// is frozen and printed on every page, the columns have an autofilter and
// are as wide as their content, and a sheet prints landscape, one page wide.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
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
    case DataValue::kDate: return 19;  // 2027-01-02 14:03:12
    default: return 0;
    }
}

// The cells' formats: whole numbers "# ##0" (the separator as the
// spreadsheet's locale writes it), other numbers (ratios, medians) as they
// are, dates in ISO order.
struct CellFormats {
    lxw_format* heading;
    lxw_format* whole;
    lxw_format* date;
};

// One sheet: the heading row, then the rows of values.
struct Sheet {
    lxw_worksheet* worksheet;
    std::vector<size_t> widths;
    lxw_row_t rows = 0;
};

// A time (s since 1970 UTC) as the local date and time a date cell holds.
static lxw_datetime LocalDateTime(int64_t time)
{
    time_t seconds = (time_t)time;
    struct tm local = {};
    localtime_r(&seconds, &local);
    lxw_datetime when = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         (double)local.tm_sec};
    return when;
}

// Three lines of the default 15-point row: the longest heading at 20 characters a line.
static const double kHeadingHeight = 45;

// heading: the row is the headings, all in bold.
static lxw_error WriteRow(Sheet* sheet, const std::vector<DataValue>& values, const CellFormats& formats, bool heading)
{
    // Before its cells: the rows go out as they are written.
    lxw_error error = heading ? worksheet_set_row(sheet->worksheet, sheet->rows, kHeadingHeight, nullptr) : LXW_NO_ERROR;
    sheet->widths.resize(std::max(sheet->widths.size(), values.size()), 0);
    lxw_worksheet* worksheet = sheet->worksheet;
    for (size_t c = 0; c < values.size() && error == LXW_NO_ERROR; ++c) {
        const DataValue& value = values[c];
        lxw_col_t column = (lxw_col_t)c;
        if (value.kind == DataValue::kText) {
            error = worksheet_write_string(worksheet, sheet->rows, column, value.text.c_str(),
                                           heading ? formats.heading : nullptr);
        } else if (value.kind == DataValue::kInteger) {
            error = worksheet_write_number(worksheet, sheet->rows, column, (double)value.integer, formats.whole);
        } else if (value.kind == DataValue::kNumber) {
            error = worksheet_write_number(worksheet, sheet->rows, column, value.number, nullptr);
        } else if (value.kind == DataValue::kDate) {
            lxw_datetime when = LocalDateTime(value.integer);
            error = worksheet_write_datetime(worksheet, sheet->rows, column, &when, formats.date);
        }
        // A heading wraps over up to three lines (kHeadingHeight); a value is as wide as it is.
        size_t width = ShownWidth(value);
        if (heading) width = std::min<size_t>(width, 20);
        sheet->widths[c] = std::max(sheet->widths[c], width);
    }
    ++sheet->rows;
    return error;
}

static lxw_error FinishSheet(Sheet* sheet)
{
    worksheet_freeze_panes(sheet->worksheet, 1, 0);
    worksheet_set_landscape(sheet->worksheet);
    worksheet_fit_to_pages(sheet->worksheet, 1, 0);  // one page wide, as many long as it takes
    lxw_error repeated = worksheet_repeat_rows(sheet->worksheet, 0, 0);
    if (repeated != LXW_NO_ERROR) return repeated;
    for (size_t c = 0; c < sheet->widths.size(); ++c)
        worksheet_set_column(sheet->worksheet, (lxw_col_t)c, (lxw_col_t)c,
                             std::min(kWidestColumn, (double)sheet->widths[c] + kMarginWidth), nullptr);
    if (sheet->widths.empty()) return LXW_NO_ERROR;
    return worksheet_autofilter(sheet->worksheet, 0, 0, sheet->rows - 1, (lxw_col_t)(sheet->widths.size() - 1));
}

// While it lives, what the spreadsheet library writes to standard error (its
// own English "[ERROR][packager.c:...]" lines) goes nowhere: the program
// says what failed, in its words. glibc's stderr is a variable that may be
// set; the descriptor 2 itself is left alone.
class LibraryMessagesQuiet {
public:
    LibraryMessagesQuiet()
    {
        cookie_io_functions_t discard = {};
        discard.write = [](void*, const char*, size_t size) -> ssize_t { return (ssize_t)size; };
        sink = fopencookie(nullptr, "w", discard);
        if (sink == nullptr) return;  // then the library's messages show; no harm else
        saved = stderr;
        stderr = sink;
    }
    ~LibraryMessagesQuiet()
    {
        if (sink == nullptr) return;
        stderr = saved;
        fclose(sink);
    }
    LibraryMessagesQuiet(const LibraryMessagesQuiet&) = delete;
    LibraryMessagesQuiet& operator=(const LibraryMessagesQuiet&) = delete;

private:
    FILE* sink = nullptr;
    FILE* saved = nullptr;
};

static lxw_error WriteSheets(const Report& report, lxw_workbook* workbook)
{
    CellFormats formats = {workbook_add_format(workbook), workbook_add_format(workbook), workbook_add_format(workbook)};
    if (formats.heading == nullptr || formats.whole == nullptr || formats.date == nullptr)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_bold(formats.heading);
    format_set_text_wrap(formats.heading);
    format_set_align(formats.heading, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format(formats.whole, "#,##0");
    format_set_num_format(formats.date, "yyyy-mm-dd hh:mm:ss");
    Sheet machines = {workbook_add_worksheet(workbook, "Stroje"), {}, 0};
    Sheet summary = {workbook_add_worksheet(workbook, "Souhrn"), {}, 0};
    if (machines.worksheet == nullptr || summary.worksheet == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;

    std::vector<std::string> columns = WithCodeNames(DataColumnNames(report));
    std::vector<DataValue> row;
    for (const std::string& column : columns) row.push_back(TextValue(DataHeadingOf(column)));
    lxw_error error = WriteRow(&machines, row, formats, true);
    for (size_t i = 0; i < report.machines.size() && error == LXW_NO_ERROR; ++i) {
        row.clear();
        for (const std::string& column : columns) row.push_back(DataValueOf(report, i, column));
        error = WriteRow(&machines, row, formats, false);
    }
    if (error == LXW_NO_ERROR) error = FinishSheet(&machines);

    // Each row starts with what it sums up: its group, or all machines.
    const Summary& all = report.summary;
    std::vector<std::string> groupColumns = SummaryDataColumns(all);
    if (all.groupBy.empty()) groupColumns.insert(groupColumns.begin(), "group");
    row.clear();
    for (const std::string& column : groupColumns) row.push_back(TextValue(SummaryDataHeading(all, column)));
    if (error == LXW_NO_ERROR) error = WriteRow(&summary, row, formats, true);
    for (size_t g = 0; g < all.groups.size() && error == LXW_NO_ERROR; ++g) {
        row.clear();
        for (const std::string& column : groupColumns)
            row.push_back(column == "group" && all.groupBy.empty() ? TextValue("Vsechny stroje")
                                                                    : SummaryDataValue(all, g, column));
        error = WriteRow(&summary, row, formats, false);
    }
    if (error == LXW_NO_ERROR) error = FinishSheet(&summary);
    return error;
}

// What failed, in the program's words: the system's cause where a file
// operation failed, else the kind of fault.
static std::string XlsxFault(lxw_error error, int cause)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return "nedostatek pameti";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (cause != 0) return ErrorCause(cause);
        return "chyba zapisu docasneho souboru";
    default: return "chyba knihovny xlsxwriter " + std::to_string((int)error);
    }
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
    // The library's own scratch files go where the workbook's does.
    std::string scratchFolder = scratch.substr(0, scratch.rfind('/'));
    options.tmpdir = &scratchFolder[0];
    lxw_error error;
    int cause = 0;  // the errno of a file operation that failed
    {
        LibraryMessagesQuiet quiet;
        errno = 0;
        lxw_workbook* workbook = workbook_new_opt(scratch.c_str(), &options);
        error = workbook == nullptr ? LXW_ERROR_MEMORY_MALLOC_FAILED : WriteSheets(report, workbook);
        lxw_error closed = workbook == nullptr ? LXW_NO_ERROR : workbook_close(workbook);
        if (error == LXW_NO_ERROR) error = closed;
        cause = errno;
    }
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
    if (error != LXW_NO_ERROR) *fault = "tabulku nelze vytvorit (" + XlsxFault(error, cause) + ")";
    return error == LXW_NO_ERROR;
}
