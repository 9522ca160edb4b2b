// One self-contained HTML page: the table, sortable by any column, and bar
// charts of the CPU score and the two disk rates in inline SVG. Nothing is
// loaded from anywhere (the page's security policy forbids it), and every
// text from a file is escaped, so no byte of it becomes markup.
#include <algorithm>
#include <stdio.h>
#include "report/report.h"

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

// At most count characters of a UTF-8 text, with an ellipsis when cut.
static std::string Shortened(const std::string& text, size_t count)
{
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (((uint8_t)text[at] & 0xC0) == 0x80) continue;
        if (characters++ == count) return text.substr(0, at) + "\u2026";
    }
    return text;
}

static std::string NumberText(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.0f", value);
    return text;
}

static const char kStyle[] = R"(body{font-family:sans-serif;margin:1.5em;color:#222;background:#fff}
h1{font-size:1.5em}h2{font-size:1.15em;margin-top:1.5em}
table{border-collapse:collapse;font-size:14px;width:max-content}
div.scroll{overflow-x:auto;max-width:100%}
th,td{border:1px solid #bbb;padding:3px 7px;white-space:nowrap;vertical-align:top}
th{background:#e8e8e8;cursor:pointer;user-select:none;vertical-align:bottom}
th div{display:inline-block;white-space:normal;max-width:7.5em}
td div{white-space:normal;max-width:26em;overflow-wrap:anywhere}
th:focus{outline:2px solid #3b6ea5}
th[aria-sort=ascending]::after{content:" \25B2"}
th[aria-sort=descending]::after{content:" \25BC"}
td.number{text-align:right}
tbody tr:nth-child(even){background:#f5f5f5}
svg.chart{display:block;max-width:100%;height:auto}
svg.chart rect.bar{fill:#3b6ea5}
svg.chart text{font-size:12px;font-family:sans-serif;fill:#222}
)";

// Sorting: the first click on a heading orders numbers highest first and
// texts from A, the next click turns the order; ties keep the report's order.
// A chart label wider than its room (its glyphs wider than the report could
// know) is cut to fit, with an ellipsis; measured on a canvas in the labels'
// font, as thousands of measures of the page's own text would take seconds.
static const char kScript[] = R"((function () {
  "use strict";
  var table = document.getElementById("machines");
  var body = table.tBodies[0];
  var heads = table.tHead.rows[0].cells;
  function key(row, column, numeric) {
    var cell = row.cells[column];
    return numeric ? Number(cell.getAttribute("data-sort")) : cell.textContent;
  }
  function sortBy(column) {
    var head = heads[column];
    var numeric = head.getAttribute("data-type") === "number";
    var current = head.getAttribute("aria-sort");
    var descending = current ? current === "ascending" : numeric;
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = key(a, column, numeric), y = key(b, column, numeric);
      var order = numeric ? x - y : x.localeCompare(y);
      if (descending) order = -order;
      return order || Number(a.getAttribute("data-index")) - Number(b.getAttribute("data-index"));
    });
    var rest = document.createDocumentFragment();
    rows.forEach(function (row) { rest.appendChild(row); });
    body.appendChild(rest);
    for (var i = 0; i < heads.length; ++i) heads[i].removeAttribute("aria-sort");
    head.setAttribute("aria-sort", descending ? "descending" : "ascending");
  }
  var labels = document.querySelectorAll("svg.chart text.label");
  var measure = document.createElement("canvas").getContext("2d");
  if (labels.length > 0 && measure) {
    var style = getComputedStyle(labels[0]);
    measure.font = style.fontSize + " " + style.fontFamily;
  }
  Array.prototype.forEach.call(measure ? labels : [], function (label) {
    var room = Number(label.getAttribute("data-room"));
    if (measure.measureText(label.textContent).width <= room) return;
    var characters = Array.from(label.textContent.replace(/\u2026$/, ""));
    var low = 0, high = characters.length;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (measure.measureText(characters.slice(0, middle).join("") + "\u2026").width <= room) low = middle;
      else high = middle - 1;
    }
    label.textContent = characters.slice(0, low).join("") + "\u2026";
  });
  Array.prototype.forEach.call(heads, function (head, column) {
    head.tabIndex = 0;
    head.addEventListener("click", function () { sortBy(column); });
    head.addEventListener("keydown", function (event) {
      if (event.key === "Enter" || event.key === " ") { event.preventDefault(); sortBy(column); }
    });
  });
})();
)";

struct ChartSpec {
    const char* id;
    TextRef label;
    size_t column;  // the table column whose cells the chart shows
};

static void AppendChart(const Report& report, const std::vector<std::vector<ReportCell>>& rows,
                        const ChartSpec& chart, std::string* out)
{
    const int kLabelWidth = 300, kBarWidth = 480, kValueWidth = 220, kRowHeight = 20, kBarHeight = 14;
    const size_t kLabelCharacters = 40;
    double largest = 0;
    for (const std::vector<ReportCell>& row : rows) largest = std::max(largest, row[chart.column].sortNumber);
    std::string heading = Heading(chart.label);
    int height = (int)rows.size() * kRowHeight + 4;
    *out += "<h2>" + Escaped(heading) + "</h2>\n";
    *out += "<svg class=\"chart\" id=\"" + std::string(chart.id) + "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
            std::to_string(kLabelWidth + kBarWidth + kValueWidth) + "\" height=\"" + std::to_string(height) +
            "\" viewBox=\"0 0 " + std::to_string(kLabelWidth + kBarWidth + kValueWidth) + " " + std::to_string(height) +
            "\" role=\"img\" aria-label=\"" + Escaped(heading) + "\">\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const MachineRecord& machine = report.machines[i];
        const ReportCell& cell = rows[i][chart.column];
        // Negative values (only a damaged file has them) get no bar.
        double value = std::max(0.0, cell.sortNumber);
        int barWidth = largest > 0 ? (int)(value / largest * kBarWidth + 0.5) : 0;
        std::string label = machine.description.find_first_not_of(' ') != std::string::npos ? machine.description
                                                                                              : machine.shownPath;
        int y = (int)i * kRowHeight + 2;
        int textY = y + kBarHeight - 2;
        // The label in a box of its own, which clips what the page's script
        // has not cut to fit (no script, or glyphs wider than measured).
        *out += "<g><svg class=\"label-box\" x=\"0\" y=\"" + std::to_string(y - 2) + "\" width=\"" +
                std::to_string(kLabelWidth - 6) + "\" height=\"" + std::to_string(kRowHeight) +
                "\"><text class=\"label\" x=\"" + std::to_string(kLabelWidth - 6) + "\" y=\"" +
                std::to_string(textY - (y - 2)) + "\" text-anchor=\"end\" data-room=\"" +
                std::to_string(kLabelWidth - 8) + "\">" + Escaped(Shortened(label, kLabelCharacters)) +
                "</text></svg>";
        *out += "<rect class=\"bar\" x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(y) +
                "\" width=\"" + std::to_string(barWidth) + "\" height=\"" + std::to_string(kBarHeight) +
                "\" data-value=\"" + NumberText(cell.sortNumber) + "\"><title>" + Escaped(machine.description) + " (" +
                Escaped(machine.shownPath) + "): " + Escaped(cell.text) + "</title></rect>";
        *out += "<text x=\"" + std::to_string(kLabelWidth + barWidth + 4) + "\" y=\"" + std::to_string(textY) + "\">" +
                Escaped(cell.text) + "</text></g>\n";
    }
    *out += "</svg>\n";
}

void WriteHtml(const Report& report, const std::string& sortField, bool reverse, std::string* out)
{
    std::vector<ReportColumn> columns = ReportColumns(report);
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(report.machines.size());
    for (size_t i = 0; i < report.machines.size(); ++i) rows.push_back(ReportCells(report, i));
    std::string title = Heading(kTitle.bytes);

    *out += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n";
    *out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    *out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    *out += "<title>" + Escaped(title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
    *out += "<h1>" + Escaped(title) + "</h1>\n";
    *out += "<p>Pocet stroju: " + std::to_string(report.machines.size()) + "</p>\n";
    if (report.hasReference) *out += "<p id=\"reference\">" + Escaped(ReferenceNote(report)) + "</p>\n";

    // The column the rows come in, marked as a click on it would mark it.
    int sorted = ColumnOfSortField(report, sortField);
    int descriptionColumn = ColumnOfSortField(report, "machineDescription");
    int oemColumn = ColumnOfSortField(report, "vesaOemName");
    *out += "<div class=\"scroll\">\n<table id=\"machines\">\n<thead><tr>";
    for (size_t c = 0; c < columns.size(); ++c) {
        *out += "<th scope=\"col\" data-type=\"";
        *out += columns[c].isNumber ? "number\"" : "text\"";
        if ((int)c == sorted) {
            bool descending = columns[c].isNumber != reverse;
            *out += descending ? " aria-sort=\"descending\"" : " aria-sort=\"ascending\"";
        }
        *out += "><div>" + Escaped(columns[c].heading) + "</div></th>";  // wrapped over lines
    }
    *out += "</tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        *out += "<tr data-index=\"" + std::to_string(i) + "\">";
        for (size_t c = 0; c < rows[i].size(); ++c) {
            const ReportCell& cell = rows[i][c];
            if (cell.isNumber)
                *out += "<td class=\"number\" data-sort=\"" + NumberText(cell.sortNumber) + "\">";
            else
                *out += "<td>";
            // Texts of up to 255 characters wrap in their cells.
            bool wrapped = (int)c == descriptionColumn || (int)c == oemColumn;
            if (wrapped) *out += "<div>";
            AppendEscaped(cell.text, out);
            *out += wrapped ? "</div></td>" : "</td>";
        }
        *out += "</tr>\n";
    }
    *out += "</tbody>\n</table>\n</div>\n";

    // The charts show their figures whatever columns the table has.
    std::vector<std::vector<ReportCell>> figures;
    for (size_t i = 0; i < report.machines.size(); ++i)
        figures.push_back(ReportCellsOf(report, i, {"cpuScore", "diskByteRate", "diskBlockRate"}));
    const ChartSpec charts[] = {
        {"chart-cpuScore", kCpuScoreLabel.bytes, 0},
        {"chart-diskByteRate", kByteRateLabel.bytes, 1},
        {"chart-diskBlockRate", kBlockRateLabel.bytes, 2},
    };
    for (const ChartSpec& chart : charts) AppendChart(report, figures, chart, out);
    *out += "<script>\n";
    *out += kScript;
    *out += "</script>\n</body>\n</html>\n";
}
