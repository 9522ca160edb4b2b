// One self-contained HTML page: the table, sortable by any column, and bar
// charts of the CPU score and the two disk rates. The machines travel as one
// JSON block in the page and its script builds the rows and bars from it:
// only the rows in view are made (10,000 rows laid out at once take seconds),
// a sort orders an index array, and a chart of very many machines shows its
// ends rather than every bar. Nothing is loaded from anywhere (the page's
// security policy forbids it), and every text from a file reaches the page
// as a JSON string that the script puts in as text, so no byte of it
// becomes markup. The script and the style are report/page/report.js and
// report.css, embedded by the build (page_files.h).
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include "report/json_writer.h"
#include "report/output.h"
#include "report/page/page_files.h"
#include "report/report.h"
#include "report/summary.h"
#include "korvanek_version.h"

static void AppendEscaped(const std::string& text, std::string* out)
{
    for (char c : text) {
        switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '"': *out += "&quot;"; break;
        case '\'': *out += "&#39;"; break;
        default: *out += c;
        }
    }
}

static std::string Escaped(const std::string& text)
{
    std::string out;
    AppendEscaped(text, &out);
    return out;
}

// ---- axes and labels --------------------------------------------------------

// A tick's number, short enough for a phone's axis: 500, 20k, 1.5M.
static std::string TickText(double value)
{
    const char* suffix = "";
    if (value >= 1e9) {
        value /= 1e9;
        suffix = "G";
    } else if (value >= 1e6) {
        value /= 1e6;
        suffix = "M";
    } else if (value >= 1e3) {
        value /= 1e3;
        suffix = "k";
    }
    char text[32];
    snprintf(text, sizeof text, "%.3g%s", value, suffix);
    return text;
}

ChartAxis ChartAxisOf(const std::vector<double>& values, ChartScale scale)
{
    ChartAxis axis;
    double smallest = 0, largest = 0;
    for (double value : values) {
        if (value <= 0) continue;
        smallest = smallest == 0 ? value : std::min(smallest, value);
        largest = std::max(largest, value);
    }
    if (largest == 0) return axis;
    axis.logarithmic = scale == kLogScale || (scale == kAutoScale && largest > smallest * kLogSpread);
    if (axis.logarithmic) {
        // Whole decades, each one labelled, from one far enough below the
        // smallest value that its bar is at least kLeastLogBar of the track
        // (a decade just below it would leave slivers): the start e holds
        // (log s - e) >= kLeastLogBar (H - e).
        double lowest = log10(smallest);
        int highExponent = (int)ceil(log10(largest) - 1e-9);
        int lowExponent = (int)floor(std::min(lowest, (lowest - kLeastLogBar * highExponent) / (1 - kLeastLogBar)) + 1e-9);
        // Values that are all one power of ten: the decade below them.
        if (lowExponent >= highExponent) lowExponent = highExponent - 1;
        axis.low = pow(10, lowExponent);
        axis.high = pow(10, highExponent);
        for (int exponent = lowExponent; exponent <= highExponent; ++exponent)
            axis.ticks.push_back({(double)(exponent - lowExponent) / (highExponent - lowExponent),
                                  TickText(pow(10, exponent))});
        return axis;
    }
    // From 0 in steps of 1, 2 or 5 times a power of ten, about five of them.
    double rough = largest / 5, magnitude = pow(10, floor(log10(rough)));
    double step = rough <= magnitude ? magnitude
                : rough <= 2 * magnitude ? 2 * magnitude
                : rough <= 5 * magnitude ? 5 * magnitude
                : 10 * magnitude;
    int steps = (int)ceil(largest / step - 1e-9);
    axis.low = 0;
    axis.high = steps * step;
    for (int i = 0; i <= steps; ++i) axis.ticks.push_back({(double)i / steps, TickText(i * step)});
    return axis;
}

double BarFraction(const ChartAxis& axis, double value)
{
    if (value <= 0 || axis.high <= 0) return -1;
    double fraction = axis.logarithmic ? log10(value / axis.low) / log10(axis.high / axis.low) : value / axis.high;
    return std::min(1.0, std::max(kShortestBar, fraction));
}

std::string MiddleCut(const std::string& text, size_t count)
{
    auto starts = [](char c) { return ((uint8_t)c & 0xC0) != 0x80; };  // where a character starts
    size_t characters = 0;
    for (char c : text) characters += starts(c);
    if (characters <= count || count < 3) return text;
    size_t head = (count - 1) / 2 + (count - 1) % 2, tail = count - 1 - head;
    // The byte where character n starts.
    auto byteOf = [&](size_t n) {
        size_t seen = 0;
        for (size_t at = 0; at < text.size(); ++at)
            if (starts(text[at]) && seen++ == n) return at;
        return text.size();
    };
    return text.substr(0, byteOf(head)) + "\u2026" + text.substr(byteOf(characters - tail));
}

static std::string Trimmed(const std::string& text)
{
    size_t first = 0, end = text.size();
    while (first < end && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
    return text.substr(first, end - first);
}

std::vector<std::string> ChartLabels(const std::vector<MachineRecord>& machines)
{
    const size_t kLabelCharacters = 40;
    // Each machine's label at a level: the more machines share a label, the
    // more of the file's name and path it takes.
    auto labelAt = [&](size_t i, int level) -> std::string {
        const MachineRecord& machine = machines[i];
        const std::string& path = machine.shownPath;
        std::string description = Trimmed(machine.description);
        auto number = [&] { return " [" + std::to_string(i + 1) + "]"; };  // two paths can show alike (U+FFFD)
        if (description.empty()) return level == 0 ? MiddleCut(path, kLabelCharacters) : level == 1 ? path : path + number();
        std::string cut = MiddleCut(description, kLabelCharacters);
        switch (level) {
        case 0: return cut;
        case 1: return cut + " (" + path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + ")";
        case 2: return cut + " (" + path + ")";
        default: return cut + " (" + path + ")" + number();
        }
    };
    std::vector<int> levels(machines.size(), 0);
    std::vector<std::string> labels(machines.size());
    for (size_t i = 0; i < machines.size(); ++i) labels[i] = labelAt(i, 0);
    for (bool raised = true; raised;) {
        raised = false;
        // The labels more than one machine holds, counted by hash; raised
        // once the count is done, as the count looks at the labels.
        std::unordered_map<std::string_view, size_t> holders;
        holders.reserve(labels.size());
        for (const std::string& label : labels) ++holders[label];
        std::vector<size_t> shared;
        for (size_t i = 0; i < labels.size(); ++i)
            if (holders[labels[i]] >= 2 && levels[i] < 3) shared.push_back(i);
        for (size_t i : shared) {
            labels[i] = labelAt(i, ++levels[i]);
            raised = true;
        }
    }
    return labels;
}

// ---- the page -----------------------------------------------------------------

struct FigureChart {
    int figure;  // SummaryFigure
    TextRef label;
    // The CPU chart of a room of more than one chosen class: the loop's
    // time, the one axis all classes share, instead of the scores.
    bool loopTime = false;
};

static const char kLoopTimeNote[] =
    "Trida CPU zvolena v menu neni u vsech stroju stejna a skore ruznych trid nelze porovnat: "
    "graf ukazuje cas smycky CPU odvozeny ze skore a tridy (kratsi je rychlejsi).";

static std::string LoopSecondsText(double seconds) { return GroupedNumber(seconds, 2) + " s"; }

// Whether the machines (and the reference, whose line the charts draw)
// hold scores of more than one chosen class.
static bool MixedClasses(const Report& report)
{
    const ResultField& chosen = Field("selectedCpuClass");
    const MachineRecord& first = report.hasReference ? report.reference : report.machines[0];
    for (const MachineRecord& machine : report.machines)
        if (FieldNumber(machine, chosen) != FieldNumber(first, chosen)) return true;
    return false;
}

static double Percent(double fraction) { return round(fraction * 10000) / 100; }

// A chart of up to this many machines (or groups) shows every one; of more,
// the kEndBars at each end of its order.
const size_t kAllBars = 100, kEndBars = 20;

// A chart of one figure: the axis, each machine's bar (-1 for none) and
// value text, the machines with a bar highest first, the 1.0x line; its
// members in the order of their names, as every object of the page's data.
static void WriteChartData(const Report& report, const FigureChart& figureChart, ChartScale scale, JsonWriter* writer)
{
    const char* field = figureChart.loopTime ? "loopSeconds" : SummaryFigureField(figureChart.figure);
    // A chart's value of a machine, or none.
    auto valueOf = [&](const MachineRecord& machine) -> std::optional<double> {
        if (figureChart.loopTime) {
            // A loop within one tick (0 ticks counted) by the middle of that tick.
            std::optional<double> seconds = LoopNumber(machine, "loopSeconds");
            if (seconds && *seconds == 0) seconds = 0.5 / kBiosTicksPerSecond;
            return seconds;
        }
        std::optional<int64_t> value = MeasuredFigure(machine, figureChart.figure);
        return value ? std::optional<double>((double)*value) : std::nullopt;
    };
    std::vector<double> values;
    std::vector<bool> measured;
    values.reserve(report.machines.size());
    measured.reserve(report.machines.size());
    for (const MachineRecord& machine : report.machines) {
        std::optional<double> value = valueOf(machine);
        values.push_back(value.value_or(0));
        measured.push_back(value.has_value());
    }
    ChartAxis axis = ChartAxisOf(values, scale);

    JsonBeginObject(writer);
    JsonKey(writer, "bars");
    JsonBeginArray(writer);
    for (size_t i = 0; i < values.size(); ++i) {
        double fraction = BarFraction(axis, values[i]);
        JsonNumber(writer, fraction < 0 ? -1 : Percent(fraction));
    }
    JsonEndArray(writer);
    SpillText(writer->out);

    // Per group of --group-by (up to as many as a chart shows bars): the
    // median as a bar over the span from the minimum to the maximum, the
    // highest median first. The summary's figures, or for the loop's time
    // its members' loop times.
    JsonKey(writer, "groups");
    JsonBeginArray(writer);
    const Summary& summary = report.summary;
    if (!summary.groupBy.empty() && summary.groups.size() <= kAllBars) {
        std::vector<FigureStats> spans;
        for (const SummaryGroup& group : summary.groups) {
            if (!figureChart.loopTime) {
                spans.push_back(group.figures[figureChart.figure]);
                continue;
            }
            std::vector<double> times;
            for (size_t i : group.members)
                if (values[i] > 0) times.push_back(values[i]);
            FigureStats span;
            if (!times.empty()) {
                span.minimum = *std::min_element(times.begin(), times.end());
                span.maximum = *std::max_element(times.begin(), times.end());
                span.median = Median(&times);
            }
            spans.push_back(span);
        }
        std::vector<size_t> byMedian;
        for (size_t g = 0; g < summary.groups.size(); ++g) byMedian.push_back(g);
        auto median = [&](size_t g) { return spans[g].median.value_or(-1); };
        std::stable_sort(byMedian.begin(), byMedian.end(), [&](size_t a, size_t b) { return median(a) > median(b); });
        for (size_t g : byMedian) {
            const SummaryGroup& group = summary.groups[g];
            const FigureStats& stats = spans[g];
            JsonBeginObject(writer);
            auto place = [&](const char* key, const std::optional<double>& value) {
                JsonKey(writer, key);
                if (stats.median)
                    JsonNumber(writer, Percent(std::max(0.0, BarFraction(axis, *value))));
                else
                    JsonInteger(writer, -1);
            };
            place("bar", stats.median);
            place("high", stats.maximum);
            JsonKey(writer, "label");
            JsonString(writer, group.name + " (" + std::to_string(group.count) + ")");
            place("low", stats.minimum);
            JsonKey(writer, "text");
            if (stats.median) {
                // The span's ends without the score's unit; a rate's each in its own.
                auto end = [&](double value) {
                    return figureChart.loopTime                      ? GroupedNumber(value, 2)
                           : figureChart.figure == kCpuScoreFigure ? GroupedNumber(value, 0)
                                                                   : FigureText(figureChart.figure, value);
                };
                std::string middle = figureChart.loopTime ? LoopSecondsText(*stats.median)
                                                          : FigureText(figureChart.figure, stats.median);
                JsonString(writer, middle + " (" + end(*stats.minimum) + " az " + end(*stats.maximum) + ")");
            } else {
                JsonString(writer, "nezmereno");
            }
            JsonEndObject(writer);
        }
    }
    JsonEndArray(writer);

    JsonKey(writer, "id");
    JsonString(writer, field);
    JsonKey(writer, "logarithmic");
    JsonBool(writer, axis.logarithmic);
    JsonKey(writer, "note");
    JsonString(writer, figureChart.loopTime ? kLoopTimeNote : "");

    std::vector<size_t> ranked;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > 0) ranked.push_back(i);
    std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) { return values[a] > values[b]; });
    JsonKey(writer, "order");
    JsonBeginArray(writer);
    for (size_t i : ranked) JsonInteger(writer, (int64_t)i);
    JsonEndArray(writer);

    std::optional<double> referenceBar;
    std::string referenceText;
    if (report.hasReference) {
        std::optional<double> value = valueOf(report.reference);
        double fraction = value ? BarFraction(axis, *value) : -1;
        std::string text = !value ? "" : figureChart.loopTime ? LoopSecondsText(*value) : FigureText(figureChart.figure, *value);
        if (fraction >= 0)
            referenceText = "Cervena cara 1.0x: referencni stroj (" + text + ").";
        else if (!value || *value <= 0)
            referenceText = "Referencni stroj tuto hodnotu nema zmerenu, pomery nejsou.";
        if (fraction >= 0) referenceBar = Percent(fraction);
    }
    JsonKey(writer, "referenceBar");
    if (referenceBar)
        JsonNumber(writer, *referenceBar);
    else
        JsonNull(writer);
    JsonKey(writer, "referenceText");
    JsonString(writer, referenceText);

    // The figure's cell as the table has it, with its ratio.
    JsonKey(writer, "texts");
    JsonBeginArray(writer);
    const std::vector<std::string> names = {field};
    for (size_t i = 0; i < values.size(); ++i) {
        JsonString(writer, measured[i] ? ReportCellsOf(report, i, names)[0].text : "nezmereno");
        SpillText(writer->out);
    }
    JsonEndArray(writer);

    JsonKey(writer, "ticks");
    JsonBeginArray(writer);
    for (const ChartTick& tick : axis.ticks) {
        JsonBeginArray(writer);
        JsonNumber(writer, Percent(tick.fraction));
        JsonString(writer, tick.text);
        JsonEndArray(writer);
    }
    JsonEndArray(writer);
    JsonEndObject(writer);
}

// The member "cells" of a grid: its cells column by column, as the page's
// script sorts them. The rows are made one at a time (rowOf(i)); each
// column's values gather as JSON text of their own until all are made.
template <class RowOf>
static void WriteGridCells(const std::vector<ReportColumn>& columns, size_t count, RowOf rowOf, JsonWriter* writer)
{
    std::vector<JsonWriter> texts(columns.size()), numbers(columns.size());
    std::vector<std::string> textsJson(columns.size()), numbersJson(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        texts[c].out = &textsJson[c];
        numbers[c].out = &numbersJson[c];
        texts[c].forScript = numbers[c].forScript = writer->forScript;
        JsonBeginArray(&texts[c]);
        JsonBeginArray(&numbers[c]);
    }
    for (size_t i = 0; i < count; ++i) {
        std::vector<ReportCell> row = rowOf(i);
        for (size_t c = 0; c < row.size(); ++c) {
            JsonString(&texts[c], row[c].text);
            if (row[c].isNumber) JsonNumber(&numbers[c], row[c].sortNumber);
        }
    }
    JsonKey(writer, "cells");
    JsonBeginArray(writer);
    for (size_t c = 0; c < columns.size(); ++c) {
        JsonEndArray(&texts[c]);
        JsonEndArray(&numbers[c]);
        JsonBeginObject(writer);
        if (columns[c].isNumber) {
            JsonKey(writer, "numbers");
            JsonRaw(writer, numbersJson[c]);
        }
        JsonKey(writer, "texts");
        JsonRaw(writer, textsJson[c]);
        JsonEndObject(writer);
        std::string().swap(textsJson[c]);
        std::string().swap(numbersJson[c]);
        SpillText(writer->out);
    }
    JsonEndArray(writer);
}

// The members "columns" and "count" of a grid, which follow "cells" in the
// order of their names (and "charts" between them at the top).
static void WriteGridColumns(const std::vector<ReportColumn>& columns, size_t count, JsonWriter* writer)
{
    JsonKey(writer, "columns");
    JsonBeginArray(writer);
    for (const ReportColumn& column : columns) {
        // Texts of up to 255 characters (and long paths) wrap in their cells.
        bool wrap = column.name == "file" || column.name == "machineDescription" || column.name == "vesaOemName";
        JsonBeginObject(writer);
        JsonKey(writer, "number");
        JsonBool(writer, column.isNumber);
        JsonKey(writer, "wrap");
        JsonBool(writer, wrap);
        JsonEndObject(writer);
    }
    JsonEndArray(writer);
    JsonKey(writer, "count");
    JsonInteger(writer, (int64_t)count);
}

// A table whose rows the script makes: its headings, the sorted one marked
// as a click on it would mark it (sorted -1: none), in a box that scrolls.
static void AppendTable(const std::string& id, const std::vector<ReportColumn>& columns, int sorted, bool reverse,
                        std::string* out)
{
    *out += "<div class=\"scroll\" id=\"" + id + "-box\">\n<table id=\"" + id + "\">\n<thead><tr>";
    for (size_t c = 0; c < columns.size(); ++c) {
        *out += "<th scope=\"col\" data-type=\"";
        *out += columns[c].isNumber ? "number\"" : "text\"";
        if ((int)c == sorted) {
            bool descending = columns[c].isNumber != reverse;
            *out += descending ? " aria-sort=\"descending\"" : " aria-sort=\"ascending\"";
        }
        *out += "><div>" + Escaped(columns[c].heading) + "</div></th>";  // wrapped over lines
    }
    *out += "</tr></thead>\n</table>\n</div>\n";
    *out += "<p class=\"status\" id=\"" + id + "-status\"></p><button type=\"button\" id=\"" + id +
            "-all\" hidden>Zobrazit vsechny radky</button>\n";
}

void WriteHtml(const Report& report, const HtmlOptions& options, std::string* out)
{
    std::vector<ReportColumn> columns = ReportColumns(report);
    size_t count = report.machines.size();
    std::string title = report.title.empty() ? Heading(kTitle.bytes) : report.title;
    std::string madeStamp = DateText(report.madeTime, true);
    std::string made = DateText(report.madeTime, false) + " " + madeStamp.substr(madeStamp.size() - 6);
    const FigureChart charts[] = {
        {kCpuScoreFigure, kCpuScoreLabel.bytes, count > 0 && MixedClasses(report)},
        {kDiskByteRateFigure, kByteRateLabel.bytes},
        {kDiskBlockRateFigure, kBlockRateLabel.bytes},
    };
    std::vector<ReportColumn> summaryColumns = SummaryColumns(report.summary);
    std::vector<std::vector<ReportCell>> groups;
    for (size_t g = 0; g < report.summary.groups.size(); ++g) groups.push_back(SummaryCells(report.summary, g));

    *out += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n";
    *out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    *out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    *out += "<meta name=\"generator\" content=\"korvanek-report " KORVANEK_VERSION "\">\n";
    *out += "<title>" + Escaped(title) + "</title>\n<style>\n" + kPageStyle + "</style>\n</head>\n<body>\n";
    *out += "<h1>" + Escaped(title) + "</h1>\n";
    // What the page was made from, so that a printed one still says so.
    *out += "<p id=\"made\">Vytvoreno " + Escaped(made) + " z " + std::to_string(report.filesRead) +
            " prectenych souboru, preskoceno: " + std::to_string(report.pathsSkipped) + ".</p>\n";
    *out += "<p>Pocet stroju: " + std::to_string(count) + "</p>\n";
    if (report.hasReference) *out += "<p id=\"reference\">" + Escaped(ReferenceNote(report)) + "</p>\n";
    *out += "<noscript><p>Tabulka a grafy se skladaji skriptem stranky: povolte JavaScript.</p></noscript>\n";
    AppendTable("machines", columns, ColumnOfSortField(report, options.sortField), options.reverse, out);
    if (!groups.empty()) {
        *out += "<h2 id=\"summary-title\">" + Escaped(SummaryTitle(report.summary)) + "</h2>\n";
        AppendTable("summary", summaryColumns, -1, false, out);
    }
    for (const FigureChart& chart : charts) {
        std::string field = chart.loopTime ? "loopSeconds" : SummaryFigureField(chart.figure);
        *out += "<h2>" + Escaped(chart.loopTime ? ColumnHeadingOf(field) : Heading(chart.label)) + "</h2>\n";
        *out += "<p class=\"caption\" id=\"caption-" + field + "\"></p>\n";
        *out += "<div class=\"chart\" id=\"chart-" + field + "\"></div>\n";
    }

    // The page's data, one JSON object written as it is made. Inside a
    // script element only "</script" (and "<!--") would end it early: no
    // '<' or '>' is left in the block, nor '&' or '\'' (\u escapes), so that
    // no text of a file reads as markup even to a careless eye.
    *out += "<script type=\"application/json\" id=\"report-data\">";
    JsonWriter writer;
    writer.out = out;
    writer.forScript = true;
    JsonBeginObject(&writer);
    JsonKey(&writer, "allBars");
    JsonInteger(&writer, (int64_t)kAllBars);
    const std::vector<std::string> columnNames = TableColumnNames(report);
    WriteGridCells(columns, count, [&](size_t i) { return ReportCellsOf(report, i, columnNames); }, &writer);
    JsonKey(&writer, "charts");
    JsonBeginArray(&writer);
    for (const FigureChart& chart : charts) WriteChartData(report, chart, options.scale, &writer);
    JsonEndArray(&writer);
    WriteGridColumns(columns, count, &writer);
    JsonKey(&writer, "ends");
    JsonInteger(&writer, (int64_t)kEndBars);
    JsonKey(&writer, "labels");
    JsonBeginArray(&writer);
    for (const std::string& label : ChartLabels(report.machines)) JsonString(&writer, label);
    JsonEndArray(&writer);
    SpillText(out);
    int reference = -1;
    for (size_t i = 0; i < count && report.hasReference && reference < 0; ++i) {
        // The reference file among the rows (a record read from a file has an inode).
        const MachineRecord& machine = report.machines[i];
        if (report.reference.inode != 0 && machine.device == report.reference.device &&
            machine.inode == report.reference.inode)
            reference = (int)i;
    }
    JsonKey(&writer, "reference");
    JsonInteger(&writer, reference);
    if (!groups.empty()) {
        JsonKey(&writer, "summary");
        JsonBeginObject(&writer);
        WriteGridCells(summaryColumns, groups.size(), [&](size_t g) { return groups[g]; }, &writer);
        WriteGridColumns(summaryColumns, groups.size(), &writer);
        JsonEndObject(&writer);
    }
    JsonKey(&writer, "titles");
    JsonBeginArray(&writer);
    for (const MachineRecord& machine : report.machines) {
        bool blank = machine.description.find_first_not_of(' ') == std::string::npos;
        JsonString(&writer, blank ? machine.shownPath : machine.description + " (" + machine.shownPath + ")");
        SpillText(out);
    }
    JsonEndArray(&writer);
    JsonEndObject(&writer);
    *out += "</script>\n<script>\n";
    *out += kPageScript;
    *out += "</script>\n</body>\n</html>\n";
}
