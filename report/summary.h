// Summaries of a set of machines: per group (a class, a folder, any field)
// the number of machines and the minimum, median and maximum of the CPU
// score and both disk rates. The table, CSV, JSON, the spreadsheet and the
// page all write the same Summary.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <optional>
#include <string>
#include <vector>

struct MachineRecord;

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
struct ReportColumn;
struct ReportCell;

// The figures a summary describes, in this order.
enum SummaryFigure { kCpuScoreFigure, kDiskByteRateFigure, kDiskBlockRateFigure, kSummaryFigureCount };

// The layout's name of a figure: "cpuScore", "diskByteRate", "diskBlockRate".
const char* SummaryFigureField(int figure);

// A figure of one machine, or none when it was not measured: the disk probe
// stores a rate of 0 for a pass that failed (no real pass gives 0).
std::optional<int64_t> MeasuredFigure(const MachineRecord& machine, int figure);
// Whether a field (by its layout name) is a figure the machine has not measured.
bool FigureNotMeasured(const MachineRecord& machine, const std::string& field);

// One figure over the machines of a group that have it measured.
struct FigureStats {
    size_t measured = 0;                             // machines with the figure measured
    std::optional<double> minimum, median, maximum;  // none when measured is 0
};

struct SummaryGroup {
    std::string name;                 // the group's value as the table shows it ("Pentium 1-4", "lab/dos")
    std::optional<int64_t> value;     // the field's number, for a number or code field
    size_t count = 0;                 // machines in the group
    FigureStats figures[kSummaryFigureCount];
};

struct Summary {
    std::string groupBy;       // "folder" or a field name; "" for the whole set as one group
    std::string groupHeading;  // its heading ("Adresar", the viewer's label); "" for the whole set
    std::vector<SummaryGroup> groups;  // ascending by the group's value; one group without groupBy
};

// "folder" (the folder a file was found in) or a field name of the layout.
bool IsGroupField(const std::string& name);
// The summary of the machines, grouped by groupBy ("" for one group of all).
Summary SummarizeMachines(const std::vector<MachineRecord>& machines, const std::string& groupBy);
// The folder of a machine's file as found ("." for a file named without one), as text.
std::string FolderOf(const MachineRecord& machine);

// The summary's columns in CSV and the spreadsheet: "group" (when grouped),
// "count", then per figure its "...Measured", "...Min", "...Median", "...Max"
// ("cpuScoreMin"); and a group's value in one of them.
std::vector<std::string> SummaryDataColumns(const Summary& summary);
DataValue SummaryDataValue(const Summary& summary, size_t group, const std::string& column);
// A summary column's heading in the workbook: "Pocet stroju", "Vykon
// hlavniho procesoru median (jednotek)"; "group" is the field grouped by
// ("Skupina" for the whole set).
std::string SummaryDataHeading(const Summary& summary, const std::string& column);
// A statistic as CSV, JSON and the spreadsheet write it: a whole number as
// an integer, a median between two as a number; none for none.
DataValue StatValue(const std::optional<double>& stat);

// The median of a group of numbers (the mean of the middle two for an even
// count); none for no numbers. Reorders the numbers.
std::optional<double> Median(std::vector<double>* numbers);

// A figure's statistic as the table and the page show it, with its unit:
// "447390 jednotek", "32768.5 B/s"; "-" for none.
std::string FigureText(int figure, const std::optional<double>& value);

// The summary as a grid for the table and the page: "Souhrn podle: ..." or
// "Souhrn vsech stroju", then the columns (the group when grouped, the count,
// then min, median and max of each figure) and each group's cells.
std::string SummaryTitle(const Summary& summary);
std::vector<ReportColumn> SummaryColumns(const Summary& summary);
std::vector<ReportCell> SummaryCells(const Summary& summary, size_t group);
