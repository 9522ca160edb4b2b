// Summaries of a set of machines: per group (a class, a folder, any field)
// the number of machines and the minimum, median and maximum of the CPU
// score and both disk rates. The table, CSV, JSON, the spreadsheet and the
// page all write the same Summary (its records are in report.h, where the
// Report carries it). Built on the report's rows; the rows use nothing of it.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "report/report.h"

// "folder" (the folder a file was found in) or a field name of the layout.
bool IsGroupField(const std::string& name);
// The summary of the machines, grouped by groupBy ("" for one group of all).
Summary SummarizeMachines(const std::vector<MachineRecord>& machines, const std::string& groupBy);

// The summary's columns in CSV and the spreadsheet: "group" (when grouped),
// "count", then per figure its "...Measured", "...Min", "...Median", "...Max",
// "...StdDev", "...MaxMinRatio" ("cpuScoreMin"); and a group's value in one of them.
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

// A standard deviation to one decimal, as every format gives it.
std::optional<double> DeviationRounded(const std::optional<double>& deviation);

// A figure's statistic as the table and the page show it, with its unit:
// "447 390 jednotek", "1 000.5 jednotek", "32.0 KB/s" (RateText); "-" for none.
std::string FigureText(int figure, const std::optional<double>& value);

// The summary as a grid for the table and the page: "Souhrn podle: ..." or
// "Souhrn vsech stroju", then the columns (the group when grouped, the count,
// then min, median, max, standard deviation and max/min of each figure) and
// each group's cells.
std::string SummaryTitle(const Summary& summary);
std::vector<ReportColumn> SummaryColumns(const Summary& summary);
std::vector<ReportCell> SummaryCells(const Summary& summary, size_t group);
// What a CPU score statistic of several chosen classes says instead of a
// figure, in the table and the page, and JSON's "note".
extern const char* const kMixedClassesNote;
