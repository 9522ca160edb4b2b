// korvanek-report: many results files side by side, as a table, CSV, JSON
// or one self-contained HTML page. Built on the field table of
// results/result_fields.h; runs on Linux only.
#pragma once
#include <stdint.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "results/result_fields.h"

// One results file as found, with its texts decoded once.
struct MachineRecord {
    std::string path;         // the file's path as found, raw bytes
    std::string shownPath;    // the same as UTF-8 text that holds no control code
    std::string description;  // machineDescription, CP437 decoded to UTF-8
    std::string oemName;      // vesaOemName up to its length byte, decoded
    uint8_t bytes[kResultFileSize];
    int64_t fileTime = 0;  // the file's modification time (s since 1970 UTC): when the PC's DOS saved it
    uint64_t device = 0, inode = 0;  // the file read, so that no output replaces it
};

// A path that gave no record, and why (in the program's words).
struct SkippedPath {
    std::string shownPath;
    std::string reason;
};

struct Inputs {
    std::vector<MachineRecord> machines;  // in path order
    std::vector<SkippedPath> skipped;
};

// ---- values and figures (report.cpp) -----------------------------------------

// A value of CSV, JSON or the spreadsheet: a text, a whole number, a number
// (a ratio, a median) or none (a figure not measured, no ratio).
struct DataValue {
    enum Kind { kNone, kText, kInteger, kNumber, kDate };  // a date: integer, s since 1970 UTC
    Kind kind = kNone;
    std::string text;
    int64_t integer = 0;
    double number = 0;
};
DataValue TextValue(const std::string& text);
DataValue IntegerValue(int64_t number);
DataValue NumberValue(double number);
DataValue DateValue(int64_t time);

// The figures that are measured (and that a summary describes), in this order.
enum SummaryFigure { kCpuScoreFigure, kDiskByteRateFigure, kDiskBlockRateFigure, kSummaryFigureCount };

// The layout's name of a figure: "cpuScore", "diskByteRate", "diskBlockRate".
const char* SummaryFigureField(int figure);

// A figure of one machine, or none when it was not measured: the disk probe
// stores a rate of 0 for a pass that failed (no real pass gives 0).
std::optional<int64_t> MeasuredFigure(const MachineRecord& machine, int figure);
// Whether a field (by its layout name) is a figure the machine has not measured.
bool FigureNotMeasured(const MachineRecord& machine, const std::string& field);

// The folder of a machine's file as found ("." for a file named without one), as text.
std::string FolderOf(const MachineRecord& machine);

// ---- the CPU loop's time (report.cpp) ------------------------------------------

// The file holds no tick count, but the score is the chosen class's constant
// K divided by 18 times the ticks the busy loop took plus one, K div (18 x
// (ticks + 1)): the ticks follow from the score and the class, one value or a
// range of them where the division's rounding leaves more than one.
struct LoopTicks {
    int64_t low = 0, high = 0;  // the ticks between the two readings of the BIOS count
};
// The BIOS timer's ticks a second (1,193,180 Hz / 65,536).
const double kBiosTicksPerSecond = 18.2065;
// The score's constant of a chosen class (selectedCpuClass 1 to 4); 0 for another code.
int64_t CpuScoreConstant(int64_t selectedClass);
// The ticks the loop took for a score under a class; none for a class
// without a constant, for a score of 0 (a loop of days: no upper end) and
// for a score no loop of that class gives (above its highest, or between
// two that adjacent tick counts give).
std::optional<LoopTicks> LoopTicksFor(int64_t selectedClass, int64_t score);
std::optional<LoopTicks> MachineLoopTicks(const MachineRecord& machine);
// The loop's time as the score counts it (the ticks plus one, the middle of
// their range), which the CPU ratios compare; never 0.
std::optional<double> LoopDivisor(const MachineRecord& machine);
// "loopTicks" and "loopSeconds": derived from cpuScore and selectedCpuClass.
bool IsLoopColumn(const std::string& name);
// A machine's value of a loop column as one number (the middle of a range),
// for sorting and --where; none where there is no loop time.
std::optional<double> LoopNumber(const MachineRecord& machine, const std::string& column);
// Ticks as seconds to the millisecond, as CSV, JSON and the spreadsheet write them.
double LoopSeconds(int64_t ticks);

// ---- the summary's records (made by summary.cpp) ----------------------------

// One figure over the machines of a group that have it measured.
struct FigureStats {
    size_t measured = 0;                             // machines with the figure measured
    std::optional<double> minimum, median, maximum;  // none when measured is 0
    // How steady the figure is: the standard deviation of a sample (none
    // below two machines) and the highest over the lowest (none unless the
    // lowest is above 0).
    std::optional<double> deviation, spread;
    // The CPU score of machines of more than one chosen class: scores on
    // different scales, so none of the statistics is given (only measured).
    bool mixedClasses = false;
};

struct SummaryGroup {
    std::string name;                 // the group's value as the table shows it ("Pentium 1-4", "lab/dos")
    std::optional<int64_t> value;     // the field's number, for a number or code field
    size_t count = 0;                 // machines in the group
    FigureStats figures[kSummaryFigureCount];
    std::vector<size_t> members;      // the group's machines by their index, in their order
};

struct Summary {
    std::string groupBy;       // "folder" or a field name; "" for the whole set as one group
    std::string groupHeading;  // its heading ("Adresar", the viewer's label); "" for the whole set
    std::vector<SummaryGroup> groups;  // ascending by the group's value; one group without groupBy
};

// ---- the report --------------------------------------------------------------

// The ratios of one machine to the reference machine; none where the
// reference value is zero or negative.
struct MachineRatios {
    // The CPU's speed (the reference's loop time over this one's, see
    // LoopDivisor): cpuSpeed for any two machines, cpuScore only between
    // machines of one chosen class, where it is also the ratio of their
    // scores; otherClass when the classes differ.
    std::optional<double> cpuScore;
    std::optional<double> cpuSpeed;
    bool otherClass = false;
    std::optional<double> diskByteRate;
    std::optional<double> diskBlockRate;
};

// What the formats write: the machines in their order and, with a
// reference, each one's ratios (same index).
struct Report {
    std::vector<MachineRecord> machines;
    bool hasReference = false;
    MachineRecord reference;
    std::vector<MachineRatios> ratios;
    // The columns chosen (--columns), by name (see IsColumnName), in their
    // order; empty for each format's own: the table's and the page's
    // (TableColumnNames) or every field (DataColumnNames).
    std::vector<std::string> columns;
    // The summary of the machines: per group with --group-by, else of all.
    Summary summary;
    // What the page says it was made from: its title, when (s since 1970
    // UTC), the files read and the paths skipped.
    std::string title;
    int64_t madeTime = 0;
    size_t filesRead = 0, pathsSkipped = 0;
};

// ---- decoding (decode.cpp) --------------------------------------------------

// The UTF-8 text of each CP437 code, as the terminal shows the PC's screen:
// 0x01-0x1F and 0x7F as their picture glyphs, 0x00 and 0xFF as a blank.
const std::string& Cp437Utf8(uint8_t code);
std::string DecodeCp437(const uint8_t* bytes, size_t count);
// Bytes of unknown encoding (a file name) as UTF-8 that acts on no terminal:
// control codes become the CP437 glyphs of the same code (C1 and invalid
// sequences U+FFFD), as do the bidirectional overrides.
std::string SafeText(const std::string& bytes);

// Fills the decoded members from record->bytes and record->path.
void DecodeMachine(MachineRecord* record);
// A number field: selectedCpuClass and the measurement numbers.
int64_t FieldNumber(const MachineRecord& record, const ResultField& field);
// The name of a class code, or nullptr for a code without one (and for a
// field that has no code names).
TextRef CodeName(const ResultField& field, int64_t code);
// VESA mode numbers (100h + i) whose flag byte is non-zero, ascending.
std::vector<uint16_t> SupportedModes(const MachineRecord& record);
// How many of the seventeen standard modes are supported.
int StandardModesSupported(const MachineRecord& record);
const ResultField* FindResultField(std::string_view name);
// The fields by name, for the formats: always found.
const ResultField& Field(const char* name);
// A TextRef's characters as UTF-8.
std::string TextOf(TextRef text);
// A viewer label as a heading: without its ": " or ":".
std::string Heading(TextRef label);

// ---- reading (inputs.cpp) ---------------------------------------------------

// A system error number in the program's words ("pristup odepren").
std::string ErrorCause(int error);
// Reads one results file; false with *reason set when it cannot be used.
bool ReadResultFile(const std::string& path, MachineRecord* record, std::string* reason);
// Every results file of the paths: a file is read as one, a directory is
// searched (recursively) for regular files of exactly kResultFileSize bytes.
Inputs CollectInputs(const std::vector<std::string>& paths);

// ---- ordering and ratios (report.cpp) ---------------------------------------

// "file" or a field name of the layout.
bool IsSortField(const std::string& name);
// The names a message lists: first, then every field of the layout.
std::string FieldNameList(const char* first);
// Texts in a reader's order: letters whatever their case, then by their bytes.
bool TextBefore(const std::string& x, const std::string& y);
// Numbers highest first, texts from A whatever their case (reverse turns both);
// ties keep the path order.
void SortMachines(std::vector<MachineRecord>* machines, const std::string& field, bool reverse);
// Puts the record from into to (a record already): constructed in place,
// since g++ copies a constructed record's bytes by words but an assigned
// one's a byte at a time. from is left empty.
void MoveMachine(MachineRecord* to, MachineRecord* from);
// value / reference, or none when the reference value is not positive.
std::optional<double> Ratio(int32_t value, int32_t reference);
// The ratios of the three figures; none where either figure was not
// measured (see MeasuredFigure) or the reference's is not positive.
MachineRatios RatiosOf(const MachineRecord& machine, const MachineRecord& reference);
// "2.4x" (one decimal from 1 on, two significant digits below: "0.42x",
// "0.0017x"), "0x" for zero, or "-" for none.
std::string RatioText(const std::optional<double>& ratio);
// The ratio rounded to three decimals (three significant digits below 0.1),
// for CSV and JSON.
double RoundedRatio(double ratio);

// ---- numbers as people read them (report.cpp) -------------------------------

// Between groups of three digits in the table and the page: a narrow
// no-break space, as Czech writes thousands ("1 242 778"), one cell wide.
const char kThousandsSeparator[] = "\u202F";
// A number with that many decimals (a point), its thousands grouped.
std::string GroupedNumber(double value, int decimals);
// A byte rate in B/s below 1 KB/s, else in KB/s or MB/s (1024 and 1024 x
// 1024 B/s) to three significant digits: "980 B/s", "32.0 KB/s", "5.00 MB/s".
std::string RateText(double bytesPerSecond);
// A time (s since 1970 UTC) in local time: "2027-01-02 14:03", or as ISO
// 8601 with its offset, "2027-01-02T14:03:12+01:00".
std::string DateText(int64_t time, bool iso);

// ---- columns (report.cpp) ----------------------------------------------------

// A machine's value in a column of DataColumnNames, as CSV, JSON and the
// spreadsheet write it: the layout's numbers as they are, texts decoded, a
// loop column's number (the middle of a range; JSON writes the range),
// vesaModeFlags as the list "0x101 0x103", a ratio rounded (RoundedRatio);
// none for a disk rate not measured and a ratio there is none of.
DataValue DataValueOf(const Report& report, size_t machine, const std::string& column);
// A machine's ratio in a ratio column as computed, not rounded; none
// without a reference or where there is none.
std::optional<double> ColumnRatio(const Report& report, size_t machine, const std::string& column);
// The list of supported VESA mode numbers: "0x101 0x103".
std::string ModeList(const MachineRecord& machine);
// A VESA version word as the viewer writes it: "2.0" for 200h.
std::string VersionText(int64_t word);
// A count of supported standard modes as the table shows it: "12/17".
std::string ModeCountText(int supported);

// A column's name: "file", "fileDate", a field name of the layout, a loop
// column (IsLoopColumn) or a ratio to the reference ("cpuScoreRatio",
// "diskByteRateRatio", "diskBlockRateRatio", "cpuSpeedRatio").
bool IsColumnName(const std::string& name);
bool IsRatioColumn(const std::string& name);
std::string ColumnNameList();
// The columns of the table and the page: the chosen ones, or by default the
// file, the description, both CPU classes, the score, the memory figures but
// the heap's, the video figures and the disk's (a ratio in its figure's cell).
std::vector<std::string> TableColumnNames(const Report& report);
// The columns of CSV, JSON and the spreadsheet: the chosen ones, or the
// file, its date, every field in file order and, with a reference, the three ratios.
std::vector<std::string> DataColumnNames(const Report& report);
// The columns with each class code's name after it, as CSV and the
// workbook have them: "selectedCpuClass", "selectedCpuClassName".
std::vector<std::string> WithCodeNames(const std::vector<std::string>& columns);
// A data column's heading in the workbook: the viewer's label and the unit
// of the value as written ("Kapacita aktualniho disku (B)").
std::string DataHeadingOf(const std::string& name);

// A column's heading in the table and the page: the viewer's label.
std::string ColumnHeadingOf(const std::string& name);

// The table's and the page's columns and cells: the viewer's labels and value texts.
struct ReportCell {
    std::string text;      // as shown; "-" for no value
    bool isNumber = false;
    double sortNumber = 0;  // the raw value, for a number column
    bool hasValue = true;   // false for a figure not measured or a ratio there is none of
};
struct ReportColumn {
    std::string heading;
    bool isNumber = false;
    std::string name;  // see IsColumnName; "" for a summary's own columns
};
// The columns of TableColumnNames and each machine's cells in them.
std::vector<ReportColumn> ReportColumns(const Report& report);
std::vector<ReportCell> ReportCells(const Report& report, size_t machine);
// The cells of any columns, whatever was chosen (the page's charts).
std::vector<ReportCell> ReportCellsOf(const Report& report, size_t machine, const std::vector<std::string>& columns);
// The index among ReportColumns of the column a sort field orders, or -1.
int ColumnOfSortField(const Report& report, const std::string& field);
// The line that names the reference machine, for the table and the page.
std::string ReferenceNote(const Report& report);

// ---- two machines (diff.cpp) -------------------------------------------------

// One field of both machines: the values as CSV and JSON have them, the
// texts as the table shows them, and B / A for an amount or a figure
// (none where A's is not positive or either was not measured).
struct DiffLine {
    std::string field, heading;
    DataValue a, b;
    std::string aText, bText;
    bool same = false;
    bool measures = false;  // an amount or a figure, which has a ratio
    std::optional<double> ratio;
    std::string ratioNote;  // why a measurement has no ratio: "jina trida" for scores of two classes
};
struct MachineDiff {
    MachineRecord a, b;
    // Every field of the layout, in file order, then loopTicks, loopSeconds and fileDate.
    std::vector<DiffLine> lines;
};
MachineDiff DiffMachines(const MachineRecord& a, const MachineRecord& b);

// ---- filters (filter.cpp) ------------------------------------------------------

// One test of --where: FIELD OPERATOR VALUE.
struct WhereTest {
    std::string field;  // "file", "folder", a field of the layout, a ratio column
    std::string op;     // < <= = != >= > ~ !~
    std::string value;  // as given, without the spaces around it
    bool byNumber = false;  // compares numbers, else texts whatever their case
    double number = 0;
    bool none = false;      // the value "-": not measured, no ratio
    // fileDate: the value is a span of time (a day, a minute, a second) from
    // number to numberEnd; = is within it, < before it, > after it.
    double numberEnd = 0;
};
// Reads an expression; false with *fault saying what is wrong.
bool ParseWhere(const std::string& expression, bool hasReference, WhereTest* test, std::string* fault);
// Keeps the machines (and their ratios) for which every test holds.
void FilterMachines(Report* report, const std::vector<WhereTest>& tests);

// ---- formats ----------------------------------------------------------------

// The version of the JSON documents' layout (README.md, "JSON schema").
const int kJsonSchemaVersion = 1;

// maxWidth: the terminal's width, to lay the columns out in bands that fit
// it (each starting with the file column); 0 for one line per machine.
void WriteTable(const Report& report, size_t maxWidth, std::string* out);
// Terminal cells a text takes (wide characters 2, combining marks 0).
size_t DisplayWidth(const std::string& text);
// A cell's text in lines of at most width cells, broken at a space where
// one is near the end, else between characters.
std::vector<std::string> WrapCellText(const std::string& text, size_t width);
struct CsvOptions {
    // ',' as RFC 4180 has it, or another (';' for a spreadsheet set to a
    // locale whose decimal mark is a comma; numbers keep their point).
    char separator = ',';
    // Texts byte for byte, for programs; else a text that starts like a
    // formula (StartsLikeFormula) gets a leading "'", so that a spreadsheet
    // shows it instead of running it.
    bool raw = false;
};
// A text that starts with =, +, -, @, a tab or a CR.
bool StartsLikeFormula(const std::string& text);
void WriteCsv(const Report& report, std::string* out, const CsvOptions& options = CsvOptions());
void WriteJson(const Report& report, std::string* out);
// Both machines field by field: a table of the field, both values and B/A;
// or JSON.
void WriteTableDiff(const MachineDiff& diff, size_t maxWidth, std::string* out);
void WriteJsonDiff(const MachineDiff& diff, std::string* out);
// The spreadsheet (xlsx): the machines on one sheet, the summary on another.
// false with *fault set when it cannot be made.
bool WriteXlsx(const Report& report, std::string* out, std::string* fault);

// ---- the page (html.cpp) ----------------------------------------------------

// The value axis of a chart: chosen by the spread of the values (a log axis
// where the largest is more than kLogSpread times the smallest), or as asked.
enum ChartScale { kAutoScale, kLinearScale, kLogScale };
const double kLogSpread = 20;
// The shortest bar of a positive value, as a fraction of the axis: visible.
const double kShortestBar = 0.01;
// The shortest bar on a log axis: the axis starts low enough for it.
const double kLeastLogBar = 0.1;
struct ChartTick {
    double fraction;  // where on the axis, 0..1
    std::string text;
};
struct ChartAxis {
    bool logarithmic = false;
    double low = 0, high = 0;  // the axis' ends; high 0: no positive value
    std::vector<ChartTick> ticks;
};
// The axis for a chart's values (those not above 0 are left out).
ChartAxis ChartAxisOf(const std::vector<double>& values, ChartScale scale);
// Where the bar of a value ends on the axis, 0..1 (at least kShortestBar
// for a positive value), or -1 for no bar (a value not above 0).
double BarFraction(const ChartAxis& axis, double value);
// At most count characters of a UTF-8 text: a longer one keeps its start
// and its end with "…" between, where the part that tells machines apart
// often is ("Lab 2, PC 14").
std::string MiddleCut(const std::string& text, size_t count);
// A chart label per machine that no other machine's label reads the same:
// the description (the file name for none) cut in the middle, and where
// two still read the same, the file's name, then its path, added.
std::vector<std::string> ChartLabels(const std::vector<MachineRecord>& machines);

struct HtmlOptions {
    std::string sortField = "cpuScore";  // the column the rows are ordered by, marked on the page
    bool reverse = false;
    ChartScale scale = kAutoScale;
};
void WriteHtml(const Report& report, const HtmlOptions& options, std::string* out);
