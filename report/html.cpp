// One self-contained HTML page: the table, sortable by any column, and bar
// charts of the CPU score and the two disk rates. The machines travel as one
// JSON block in the page and its script builds the rows and bars from it:
// only the rows in view are made (10,000 rows laid out at once take seconds),
// a sort orders an index array, and a chart of very many machines shows its
// ends rather than every bar. Nothing is loaded from anywhere (the page's
// security policy forbids it), and every text from a file reaches the page
// as a JSON string that the script puts in as text, so no byte of it
// becomes markup.
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include <map>
#include "report/json_writer.h"
#include "report/output.h"
#include "report/report.h"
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
        // Whole decades, each one labelled.
        int lowExponent = (int)floor(log10(smallest) + 1e-9);
        int highExponent = (int)ceil(log10(largest) - 1e-9);
        if (highExponent <= lowExponent) highExponent = lowExponent + 1;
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
    std::vector<size_t> starts;  // where each character starts
    for (size_t at = 0; at < text.size(); ++at)
        if (((uint8_t)text[at] & 0xC0) != 0x80) starts.push_back(at);
    if (starts.size() <= count || count < 3) return text;
    size_t head = (count - 1) / 2 + (count - 1) % 2, tail = count - 1 - head;
    return text.substr(0, starts[head]) + "\u2026" + text.substr(starts[starts.size() - tail]);
}

static std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> ChartLabels(const std::vector<MachineRecord>& machines)
{
    const size_t kLabelCharacters = 40;
    // Each machine's label at a level: the more machines share a label, the
    // more of the file's name and path it takes.
    auto labelAt = [&](size_t i, int level) {
        const MachineRecord& machine = machines[i];
        std::string description = Trimmed(machine.description), path = machine.shownPath;
        std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        std::string number = " [" + std::to_string(i + 1) + "]";  // two paths can show alike (U+FFFD)
        if (description.empty()) return level == 0 ? MiddleCut(path, kLabelCharacters) : level == 1 ? path : path + number;
        std::string cut = MiddleCut(description, kLabelCharacters);
        switch (level) {
        case 0: return cut;
        case 1: return cut + " (" + name + ")";
        case 2: return cut + " (" + path + ")";
        default: return cut + " (" + path + ")" + number;
        }
    };
    std::vector<int> levels(machines.size(), 0);
    std::vector<std::string> labels(machines.size());
    for (size_t i = 0; i < machines.size(); ++i) labels[i] = labelAt(i, 0);
    for (bool raised = true; raised;) {
        raised = false;
        std::map<std::string, std::vector<size_t>> holders;
        for (size_t i = 0; i < labels.size(); ++i) holders[labels[i]].push_back(i);
        for (const auto& holder : holders) {
            if (holder.second.size() < 2) continue;
            for (size_t i : holder.second) {
                if (levels[i] == 3) continue;
                labels[i] = labelAt(i, ++levels[i]);
                raised = true;
            }
        }
    }
    return labels;
}

// ---- the page -----------------------------------------------------------------

// A phone (narrower than 40em) gets each label on a line of its own above
// its bar, so that the chart's text is the table's size at any width.
static const char kStyle[] = R"(body{font-family:sans-serif;font-size:14px;margin:1.5em;color:#222;background:#fff}
h1{font-size:1.5em}h2{font-size:1.15em;margin-top:1.5em}
div.scroll{overflow:auto;max-width:100%;max-height:80vh;border:1px solid #bbb;box-sizing:border-box}
table{border-collapse:separate;border-spacing:0;font-size:14px;width:max-content}
th,td{border:solid #bbb;border-width:0 1px 1px 0;padding:3px 7px;white-space:nowrap;vertical-align:top;background:#fff}
thead th{position:sticky;top:0;z-index:2;background:#e8e8e8;cursor:pointer;user-select:none;vertical-align:bottom}
th:first-child,td:first-child{position:sticky;left:0;z-index:1}
thead th:first-child{z-index:3}
th div{display:inline-block;white-space:normal;max-width:7.5em}
td div{white-space:normal;max-width:26em;overflow-wrap:anywhere}
td:first-child div{max-width:16em}
th:focus{outline:2px solid #3b6ea5;outline-offset:-2px}
th[aria-sort=ascending]::after{content:" \25B2"}
th[aria-sort=descending]::after{content:" \25BC"}
td.number{text-align:right}
tbody tr:nth-child(even) td{background:#f5f5f5}
td.unmeasured{color:#777}
p.status:empty,button[hidden]{display:none}
p.caption{color:#555;margin:0.3em 0 0.6em}
div.chart{display:grid;grid-template-columns:minmax(8em,24em) minmax(8em,1fr) max-content;column-gap:0.6em;row-gap:3px;align-items:center;max-width:80em}
div.chart .row{display:contents}
div.chart .label{text-align:right;overflow-wrap:anywhere}
div.chart .track{position:relative;height:1.1em;background-image:var(--grid)}
div.chart .bar{height:100%;min-width:2px;background:#3b6ea5}
div.chart .reference .bar{background:#d9822b}
div.chart .reference .label{font-weight:bold}
div.chart .value{white-space:nowrap}
div.chart .unmeasured{color:#777;font-style:italic}
div.chart .gap{grid-column:1/-1;text-align:center;color:#555}
div.chart .gap.part{text-align:left;font-weight:bold;color:#222;margin-top:0.3em}
div.chart .group .bar{background:#7f9fc4}
div.chart .group .span{position:absolute;top:-2px;bottom:-2px;min-width:2px;border:2px solid #1f3d5c;box-sizing:border-box}
div.chart .ticks{position:relative;height:1.4em;color:#555}
div.chart .tick{position:absolute;top:0;transform:translateX(-50%);white-space:nowrap}
div.chart .tick.first{transform:none}
@media (max-width:40em){
body{margin:0.6em}
td:first-child div{max-width:8em}
div.chart{grid-template-columns:minmax(0,1fr) fit-content(50%);row-gap:1px}
div.chart .value{white-space:normal}
div.chart .label{grid-column:1/-1;text-align:left;margin-top:4px}
div.chart .axis .spacer:first-child{display:none}
div.chart .tick.odd{display:none}
}
)";

// Sorting: the first click on a heading orders numbers highest first and
// texts from A, the next click turns the order; ties keep the report's order.
// Each table (the machines', the summary's) keeps its rows' order as an index
// array and makes the rows as they scroll into view, kChunk at a time. Each chart starts in the order of its
// own values (measured ones highest first, then the rest) and after a click
// follows the table's order; of very many machines it shows the ends of its
// order and the reference machine. (No comment in the script itself: the
// page holds no "//" at all, so none can be taken for an address.)
static const char kScript[] = R"js((function () {
  "use strict";
  var data = JSON.parse(document.getElementById("report-data").textContent);
  var count = data.count;
  var kChunk = 200;
  var collator = new Intl.Collator();
  var chartsFollowTable = false;

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function machinesText(number, one, few, many) {
    return number + " " + (number === 1 ? one : number >= 2 && number <= 4 ? few : many);
  }

  function sortableTable(id, grid, sorted) {
    var table = document.getElementById(id);
    var body = table.tBodies[0], heads = table.tHead.rows[0].cells;
    var box = document.getElementById(id + "-box");
    var status = document.getElementById(id + "-status");
    var whole = document.getElementById(id + "-all");
    var view = {order: [], table: table};
    for (var i = 0; i < grid.count; ++i) view.order.push(i);
    var shownRows = 0, orders = {};
    function appendRows(upTo) {
      upTo = Math.min(upTo, grid.count);
      var rows = document.createDocumentFragment();
      for (; shownRows < upTo; ++shownRows) {
        var index = view.order[shownRows];
        var row = document.createElement("tr");
        for (var c = 0; c < grid.columns.length; ++c) {
          var column = grid.columns[c];
          var text = grid.cells[c].texts[index];
          var cell = element("td", column.number ? (text === "-" ? "number unmeasured" : "number") : "");
          if (column.wrap) cell.appendChild(element("div", "", text));
          else cell.textContent = text;
          row.appendChild(cell);
        }
        rows.appendChild(row);
      }
      body.appendChild(rows);
      status.textContent = shownRows < grid.count ? "Zobrazeno " + shownRows + " z " + grid.count +
          " radku, dalsi pribudou pri posunu tabulky." : "";
      whole.hidden = shownRows >= grid.count;
    }
    function fill() {
      body.textContent = "";
      shownRows = 0;
      box.scrollTop = 0;
      appendRows(kChunk);
    }
    box.addEventListener("scroll", function () {
      if (shownRows < grid.count && box.scrollTop + 2 * box.clientHeight >= box.scrollHeight)
        appendRows(shownRows + kChunk);
    }, {passive: true});
    whole.addEventListener("click", function () { appendRows(grid.count); });
    window.addEventListener("beforeprint", function () { appendRows(grid.count); });
    function sortedOrder(column, descending) {
      var name = column + (descending ? "d" : "a");
      if (orders[name]) return orders[name];
      var indices = [];
      for (var i = 0; i < grid.count; ++i) indices.push(i);
      var numbers = grid.cells[column].numbers, texts = grid.cells[column].texts;
      var sign = descending ? -1 : 1;
      indices.sort(numbers ? function (a, b) { return sign * (numbers[a] - numbers[b]) || a - b; }
                           : function (a, b) { return sign * collator.compare(texts[a], texts[b]) || a - b; });
      orders[name] = indices;
      return indices;
    }
    function sortBy(column) {
      var head = heads[column];
      var current = head.getAttribute("aria-sort");
      var descending = current ? current === "ascending" : grid.columns[column].number;
      view.order = sortedOrder(column, descending);
      for (var i = 0; i < heads.length; ++i) heads[i].removeAttribute("aria-sort");
      head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      fill();
      if (sorted) sorted();
    }
    Array.prototype.forEach.call(heads, function (head, column) {
      head.tabIndex = 0;
      head.addEventListener("click", function () { sortBy(column); });
      head.addEventListener("keydown", function (event) {
        if (event.key === "Enter" || event.key === " ") { event.preventDefault(); sortBy(column); }
      });
    });
    fill();
    return view;
  }

  var machines = sortableTable("machines", data, function () {
    chartsFollowTable = true;
    drawCharts();
  });
  if (data.summary) sortableTable("summary", data.summary, null);

  function line(at, width, colour) {
    var from = at > 0 ? "calc(" + at + "% - " + width + "px)" : "0px", to = at > 0 ? at + "%" : width + "px";
    return "linear-gradient(90deg,transparent " + from + "," + colour + " " + from + "," + colour + " " + to +
        ",transparent " + to + ")";
  }
  data.charts.forEach(function (chart) {
    chart.box = document.getElementById("chart-" + chart.id);
    chart.caption = document.getElementById("caption-" + chart.id);
    var measured = new Uint8Array(count);
    chart.order.forEach(function (machine) { measured[machine] = 1; });
    chart.own = chart.order.slice();
    for (var i = 0; i < count; ++i) if (!measured[i]) chart.own.push(i);
    var lines = chart.ticks.map(function (tick) { return line(tick[0], 1, "#c8c8c8"); });
    if (chart.referenceBar !== null) lines.unshift(line(chart.referenceBar, 2, "#c0392b"));
    chart.box.style.setProperty("--grid", lines.length ? lines.join(",") : "none");
  });
  function axisRow(chart) {
    var row = element("div", "row axis");
    row.appendChild(element("div", "spacer"));
    var ticks = element("div", "ticks");
    chart.ticks.forEach(function (tick, t) {
      var place = t === 0 ? " first" : t % 2 ? " odd" : "";
      var mark = element("span", "tick" + place, tick[1]);
      mark.style.left = tick[0] + "%";
      ticks.appendChild(mark);
    });
    row.appendChild(ticks);
    row.appendChild(element("div", "spacer"));
    return row;
  }
  function machineRow(chart, machine) {
    var row = element("div", machine === data.reference ? "row reference" : "row");
    var label = element("div", "label", data.labels[machine]);
    label.title = data.titles[machine];
    row.appendChild(label);
    var track = element("div", "track");
    var bar = chart.bars[machine];
    if (bar >= 0) {
      var fill = element("div", "bar");
      fill.style.width = bar + "%";
      track.appendChild(fill);
    }
    row.appendChild(track);
    row.appendChild(element("div", bar >= 0 ? "value" : "value unmeasured", chart.texts[machine]));
    return row;
  }
  function groupRow(group) {
    var row = element("div", "row group");
    row.appendChild(element("div", "label", group.label));
    var track = element("div", "track");
    if (group.bar >= 0) {
      var span = element("div", "span");
      span.style.left = group.low + "%";
      span.style.width = Math.max(group.high - group.low, 0) + "%";
      track.appendChild(span);
      var fill = element("div", "bar");
      fill.style.width = group.bar + "%";
      track.appendChild(fill);
    }
    row.appendChild(track);
    row.appendChild(element("div", group.bar >= 0 ? "value" : "value unmeasured", group.text));
    return row;
  }
  function drawChart(chart) {
    var sequence = chartsFollowTable ? machines.order : chart.own;
    var ranked = chartsFollowTable ? count : chart.order.length;
    var positions = [];
    if (count <= data.allBars) {
      for (var p = 0; p < count; ++p) positions.push(p);
    } else {
      for (var p = 0; p < ranked; ++p) if (p < data.ends || p >= ranked - data.ends) positions.push(p);
      var reference = data.reference >= 0 ? sequence.indexOf(data.reference) : -1;
      if (reference >= data.ends && reference < ranked - data.ends) {
        positions.push(reference);
        positions.sort(function (a, b) { return a - b; });
      }
    }
    var parts = document.createDocumentFragment();
    parts.appendChild(axisRow(chart));
    if (chart.groups.length) {
      parts.appendChild(element("div", "gap part", "Skupiny (pocet stroju): sloupec po median, ramecek od minima po maximum"));
      chart.groups.forEach(function (group) { parts.appendChild(groupRow(group)); });
      parts.appendChild(element("div", "gap part", "Stroje"));
    }
    var last = -1;
    function gap(skipped) {
      parts.appendChild(element("div", "gap", "\u2026 " + machinesText(skipped, "dalsi stroj", "dalsi stroje", "dalsich stroju") + " \u2026"));
    }
    positions.forEach(function (position) {
      if (position > last + 1) gap(position - last - 1);
      parts.appendChild(machineRow(chart, sequence[position]));
      last = position;
    });
    if (count > data.allBars && last < ranked - 1) gap(ranked - 1 - last);
    if (count > data.allBars && ranked < count)
      parts.appendChild(element("div", "gap", "Nezmereno: " + machinesText(count - ranked, "stroj", "stroje", "stroju")));
    if (positions.length > 25) parts.appendChild(axisRow(chart));
    chart.box.textContent = "";
    chart.box.appendChild(parts);

    var caption = [chart.ticks.length === 0 ? "Zadna hodnota nebyla zmerena." :
                   chart.logarithmic ? "Logaritmicka osa (dekady)." : "Linearni osa."];
    if (chartsFollowTable) {
      var sortedHead = machines.table.querySelector("th[aria-sort]");
      caption.push("Poradi jako v tabulce (" + sortedHead.textContent + ", " +
                   (sortedHead.getAttribute("aria-sort") === "descending" ? "sestupne" : "vzestupne") + ").");
    } else {
      caption.push("Serazeno podle hodnoty, nejvyssi prvni.");
    }
    if (count > data.allBars)
      caption.push("Zobrazeno prvnich a poslednich " + data.ends + " z " + machinesText(count, "stroje", "stroju", "stroju") +
                   (data.reference >= 0 ? " a referencni stroj." : "."));
    if (chart.referenceText) caption.push(chart.referenceText);
    chart.caption.textContent = caption.join(" ");
  }
  function drawCharts() { data.charts.forEach(drawChart); }

  drawCharts();
})();
)js";

struct FigureChart {
    int figure;  // SummaryFigure
    TextRef label;
};

static double Percent(double fraction) { return round(fraction * 10000) / 100; }

// A chart of up to this many machines (or groups) shows every one; of more,
// the kEndBars at each end of its order.
const size_t kAllBars = 100, kEndBars = 20;

// A chart of one figure: the axis, each machine's bar (-1 for none) and
// value text, the machines with a bar highest first, the 1.0x line; its
// members in the order of their names, as every object of the page's data.
static void WriteChartData(const Report& report, const FigureChart& figureChart, ChartScale scale, JsonWriter* writer)
{
    const char* field = SummaryFigureField(figureChart.figure);
    const ResultField& figureField = Field(field);
    std::vector<double> values;
    values.reserve(report.machines.size());
    for (const MachineRecord& machine : report.machines) values.push_back((double)FieldNumber(machine, figureField));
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
    // highest median first.
    JsonKey(writer, "groups");
    JsonBeginArray(writer);
    const Summary& summary = report.summary;
    if (!summary.groupBy.empty() && summary.groups.size() <= kAllBars) {
        std::vector<size_t> byMedian;
        for (size_t g = 0; g < summary.groups.size(); ++g) byMedian.push_back(g);
        auto median = [&](size_t g) { return summary.groups[g].figures[figureChart.figure].median.value_or(-1); };
        std::stable_sort(byMedian.begin(), byMedian.end(), [&](size_t a, size_t b) { return median(a) > median(b); });
        for (size_t g : byMedian) {
            const SummaryGroup& group = summary.groups[g];
            const FigureStats& stats = group.figures[figureChart.figure];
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
            if (stats.median)
                JsonString(writer, FigureText(figureChart.figure, stats.median) + " (" +
                                       std::to_string((int64_t)*stats.minimum) + " az " +
                                       std::to_string((int64_t)*stats.maximum) + ")");
            else
                JsonString(writer, "nezmereno");
            JsonEndObject(writer);
        }
    }
    JsonEndArray(writer);

    JsonKey(writer, "id");
    JsonString(writer, field);
    JsonKey(writer, "logarithmic");
    JsonBool(writer, axis.logarithmic);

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
        std::optional<int64_t> value = MeasuredFigure(report.reference, figureChart.figure);
        double fraction = value ? BarFraction(axis, (double)*value) : -1;
        if (fraction >= 0)
            referenceText = "Cervena cara 1.0x: referencni stroj (" + FigureText(figureChart.figure, (double)*value) + ").";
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
        bool measured = MeasuredFigure(report.machines[i], figureChart.figure).has_value();
        JsonString(writer, measured ? ReportCellsOf(report, i, names)[0].text : "nezmereno");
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
    *out += "</tr></thead>\n<tbody></tbody>\n</table>\n</div>\n";
    *out += "<p class=\"status\" id=\"" + id + "-status\"></p><button type=\"button\" id=\"" + id +
            "-all\" hidden>Zobrazit vsechny radky</button>\n";
}

void WriteHtml(const Report& report, const HtmlOptions& options, std::string* out)
{
    std::vector<ReportColumn> columns = ReportColumns(report);
    size_t count = report.machines.size();
    std::string title = Heading(kTitle.bytes);
    const FigureChart charts[] = {
        {kCpuScoreFigure, kCpuScoreLabel.bytes},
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
    *out += "<title>" + Escaped(title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
    *out += "<h1>" + Escaped(title) + "</h1>\n";
    *out += "<p>Pocet stroju: " + std::to_string(count) + "</p>\n";
    if (report.hasReference) *out += "<p id=\"reference\">" + Escaped(ReferenceNote(report)) + "</p>\n";
    *out += "<noscript><p>Tabulka a grafy se skladaji skriptem stranky: povolte JavaScript.</p></noscript>\n";
    AppendTable("machines", columns, ColumnOfSortField(report, options.sortField), options.reverse, out);
    if (!groups.empty()) {
        *out += "<h2 id=\"summary-title\">" + Escaped(SummaryTitle(report.summary)) + "</h2>\n";
        AppendTable("summary", summaryColumns, -1, false, out);
    }
    for (const FigureChart& chart : charts) {
        std::string field = SummaryFigureField(chart.figure);
        *out += "<h2>" + Escaped(Heading(chart.label)) + "</h2>\n";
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
    WriteGridCells(columns, count, [&](size_t i) { return ReportCells(report, i); }, &writer);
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
        JsonString(&writer, Trimmed(machine.description).empty() ? machine.shownPath
                                                                 : machine.description + " (" + machine.shownPath + ")");
        SpillText(out);
    }
    JsonEndArray(&writer);
    JsonEndObject(&writer);
    *out += "</script>\n<script>\n";
    *out += kScript;
    *out += "</script>\n</body>\n</html>\n";
}
