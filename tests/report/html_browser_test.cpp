// The HTML page in headless Chromium: it renders without a script error or
// a blocked load, the table holds every machine, clicking a heading sorts by
// that column (and again the other way), each chart has one bar per machine,
// and the hostile description stays text. A probe script added to a copy of
// the page does the clicks and leaves its findings in the page's DOM, which
// Chromium prints (--dump-dom) once the scripts have run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <math.h>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include "report/report.h"
#include "tests/report/report_fixtures.h"

namespace {

const char kChromium[] = KORVANEK_CHROMIUM;

// Error and security-policy listeners, first thing in the page.
const char kListeners[] =
    "<script>window.korvanekErrors=[];window.korvanekBlocked=[];"
    "window.addEventListener('error',function(e){korvanekErrors.push(String(e.message))});"
    "document.addEventListener('securitypolicyviolation',function(e){korvanekBlocked.push(e.violatedDirective+' '+e.blockedURI)});"
    "</script>";

// After the page's own script: what the page shows, the layout of its
// first chart row and table, sticky cells and rows made on scrolling, then
// the clicks (kClicks, filled in per test) and what each gave, as
// percent-encoded JSON in <pre id="probe">.
const char kProbe[] = R"js(<script>(function () {
  var table = document.getElementById("machines");
  var box = document.getElementById("machines-box");
  var heads = table.tHead.rows[0].cells;
  var map = function (list, f) { return Array.prototype.map.call(list, f); };
  function cells(column) {
    return map(table.querySelectorAll("tbody tr"), function (row) { return column < row.cells.length ? row.cells[column].textContent : null; });
  }
  function rect(node) { var r = node.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }
  // The height of the first line of a text, as rendered.
  function textHeight(node) {
    var range = document.createRange();
    range.selectNodeContents(document.createTreeWalker(node, NodeFilter.SHOW_TEXT).nextNode());
    return range.getClientRects()[0].height;
  }
  // Whether the reference machine's line shows above a bar that runs past
  // it (what is hit at the line is the track, not the bar); null for no line
  // or no such bar.
  function lineOnTop(chart) {
    var at = parseFloat(chart.style.getPropertyValue("--reference"));
    if (isNaN(at)) return null;
    var row = Array.prototype.find.call(chart.querySelectorAll(".row:not(.axis)"), function (row) {
      var bar = row.querySelector(".bar"), track = row.querySelector(".track");
      return bar && bar.getBoundingClientRect().width > track.getBoundingClientRect().width * at / 100 + 4;
    });
    if (!row) return null;
    row.scrollIntoView();
    var track = row.querySelector(".track"), r = track.getBoundingClientRect();
    var onTop = document.elementFromPoint(r.left + r.width * at / 100, (r.top + r.bottom) / 2) === track;
    window.scrollTo(0, 0);
    return onTop;
  }
  function charts() {
    return map(document.querySelectorAll("div.chart"), function (chart) {
      return {id: chart.id,
              caption: document.getElementById(chart.id.replace("chart-", "caption-")).textContent,
              grid: chart.style.getPropertyValue("--grid"),
              reference: chart.style.getPropertyValue("--reference"),
              lineOnTop: lineOnTop(chart),
              gaps: map(chart.querySelectorAll(".gap"), function (gap) { return gap.textContent; }),
              ticks: map(chart.querySelector(".axis").querySelectorAll(".tick"), function (t) { return t.textContent; }),
              tickPlaces: map(chart.querySelector(".axis").querySelectorAll(".tick"), function (t) { return t.style.left; }),
              groups: map(chart.querySelectorAll(".row.group"), function (row) {
                return {label: row.querySelector(".label").textContent, value: row.querySelector(".value").textContent,
                        bar: !!row.querySelector(".bar"), span: !!row.querySelector(".span")};
              }),
              rows: map(chart.querySelectorAll(".row:not(.axis):not(.group)"), function (row) {
                var bar = row.querySelector(".bar"), label = row.querySelector(".label");
                return {label: label.textContent, value: row.querySelector(".value").textContent,
                        bar: bar ? bar.getBoundingClientRect().width : null,
                        track: row.querySelector(".track").getBoundingClientRect().width,
                        reference: row.classList.contains("reference"),
                        // Wider than its box: cut off on screen.
                        overflow: label.scrollWidth - label.clientWidth, right: rect(label)[2]};
              })};
    });
  }
  var row = document.querySelector("div.chart .row:not(.axis)");
  var summary = document.getElementById("summary");
  var cell = table.querySelector("tbody tr").cells[1];
  var found = {
    headings: map(heads, function (head) { return head.textContent; }),
    initial: cells(0),
    descriptions: cells(1),
    table: map(table.querySelectorAll("tbody tr"), function (row) { return map(row.cells, function (cell) { return cell.textContent; }); }),
    blockRates: cells(16),
    summary: summary && {title: document.getElementById("summary-title").textContent,
                         headings: map(summary.tHead.rows[0].cells, function (head) { return head.textContent; }),
                         rows: map(summary.querySelectorAll("tbody tr"), function (row) {
                           return map(row.cells, function (cell) { return cell.textContent; });
                         })},
    charts: charts(),
    scripts: document.scripts.length,
    images: document.images.length,
    width: window.innerWidth,
    tableWidth: table.getBoundingClientRect().width,
    // The table scrolls in its own box: the page itself is never wider than the window.
    pageOverflow: document.documentElement.scrollWidth - window.innerWidth,
    layout: {tableFont: getComputedStyle(cell).fontSize, tableText: textHeight(cell),
             labelFont: getComputedStyle(row.querySelector(".label")).fontSize,
             valueFont: getComputedStyle(row.querySelector(".value")).fontSize,
             tickFont: getComputedStyle(document.querySelector("div.chart .tick")).fontSize,
             labelText: textHeight(row.querySelector(".label")),
             label: rect(row.querySelector(".label")), track: rect(row.querySelector(".track"))},
    rowsShown: table.querySelectorAll("tbody tr").length,
    status: document.getElementById("machines-status").textContent,
    clicks: []
  };
  // The heading row and the file column stay where they were in the box.
  var boxRect = box.getBoundingClientRect();
  box.scrollTop = 150;
  box.scrollLeft = 250;
  var fileCell = table.querySelectorAll("tbody tr")[5] || table.querySelector("tbody tr:last-child");
  found.sticky = {box: [boxRect.left, boxRect.top], scrolled: [box.scrollLeft, box.scrollTop],
                  heading: rect(heads[1]), file: rect(fileCell.cells[0]), description: rect(fileCell.cells[1])};
  box.scrollTop = box.scrollHeight;
  box.dispatchEvent(new Event("scroll"));
  found.rowsAfterScroll = table.querySelectorAll("tbody tr").length;
  document.getElementById("machines-all").click();
  found.rowsAfterAll = table.querySelectorAll("tbody tr").length;
  // Every row's cells under their headings, in each block of rows (the blocks
  // off screen laid out for the asking), and no cell's text wider than its
  // cell: the worst of each, in px.
  box.scrollLeft = 0;
  box.scrollTop = 0;
  found.fit = {shift: 0, overflow: 0, blocks: table.tBodies.length};
  Array.prototype.forEach.call(table.querySelectorAll("tbody tr"), function (row) {
    map(row.cells, function (cell, c) {
      var at = cell.getBoundingClientRect(), head = heads[c].getBoundingClientRect();
      found.fit.shift = Math.max(found.fit.shift, Math.abs(at.left - head.left), Math.abs(at.right - head.right));
      found.fit.overflow = Math.max(found.fit.overflow, cell.scrollWidth - cell.clientWidth);
    });
  });
  // The box scrolled to its end: the last row in the box, under the heading.
  var lastRow = table.querySelector("tbody:last-of-type tr:last-child");
  box.scrollTop = box.scrollHeight;
  found.lastRow = {box: rect(box), row: rect(lastRow), heading: rect(heads[0]), text: lastRow.cells[0].textContent,
                   files: cells(0)};
  // Find in the page reaches the rows of a block not drawn yet (the first
  // block's, the box scrolled back to its top): their text is in the page.
  box.scrollTop = 0;
  var hidden = table.querySelector("tbody:last-of-type tr:last-child td:nth-child(2)");
  var finds = 0;
  getSelection().removeAllRanges();
  while (finds < 10 && window.find(hidden.textContent, true) && !hidden.contains(getSelection().anchorNode)) ++finds;
  found.lastRow.found = hidden.contains(getSelection().anchorNode);
  kClicks.forEach(function (column) {
    heads[column].dispatchEvent(new MouseEvent("click", {bubbles: true}));
    found.clicks.push({column: column, order: heads[column].getAttribute("aria-sort"), files: cells(0),
                       descriptions: cells(1), charts: charts()});
  });
  found.errors = window.korvanekErrors;
  found.blocked = window.korvanekBlocked;
  // Chromium prints the frame's page, which holds this one.
  var probe = parent.document.createElement("pre");
  probe.id = "probe";
  probe.textContent = encodeURIComponent(JSON.stringify(found));
  parent.document.body.appendChild(probe);
})();</script>)js";

std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += (char)std::stoi(text.substr(i + 1, 2), nullptr, 16);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The page with the listeners and the probe, opened in Chromium in a window
// width pixels wide; the probe's findings. clicks: the columns clicked, in turn.
nlohmann::json ProbePage(const ScratchFolder& folder, const std::string& page, int width = 1280,
                         const std::vector<int>& clicks = {})
{
    std::string probed = page;
    size_t head = probed.find("<head>");
    size_t end = probed.rfind("</body>");
    if (head == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no <head> or </body> in the page";
        return nullptr;
    }
    std::string probe = kProbe, clickList = "[";
    for (int column : clicks) clickList += (clickList.size() > 1 ? "," : "") + std::to_string(column);
    probe.replace(probe.find("kClicks"), 7, clickList + "]");
    probed.insert(end, probe);
    probed.insert(head + 6, kListeners);
    folder.Write("probed.html", std::vector<uint8_t>(probed.begin(), probed.end()));
    // The page in a frame of the width asked: a headless window is never
    // narrower than 500 px, a frame is. Its script reaches the frame's page
    // as files may reach each other here.
    std::string frame = "<!DOCTYPE html><html><body style=\"margin:0\"><iframe src=\"probed.html\" style=\"border:0;width:" +
                        std::to_string(width) + "px;height:900px\"></iframe></body></html>";
    std::string path = folder.Write("frame.html", std::vector<uint8_t>(frame.begin(), frame.end()));
    std::string command = std::string("timeout 120 ") + kChromium +
                          " --headless --no-sandbox --disable-gpu --no-first-run --allow-file-access-from-files"
                          " --window-size=1400,1000 --user-data-dir=" + folder.Path("profile") +
                          " --virtual-time-budget=10000 --dump-dom file://" + path + " 2>" + folder.Path("chromium.log");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return nullptr;
    }
    std::string dom;
    char buffer[65536];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, got);
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "chromium ended with status " << status << "\n" << ReadWhole(folder.Path("chromium.log"));
    size_t start = dom.find("<pre id=\"probe\">");
    size_t stop = start == std::string::npos ? std::string::npos : dom.find("</pre>", start);
    if (stop == std::string::npos) {
        ADD_FAILURE() << "the probe left no findings; the page as Chromium had it:\n" << dom.substr(0, 4000);
        return nullptr;
    }
    start += 16;
    return nlohmann::json::parse(PercentDecoded(dom.substr(start, stop - start)));
}

class ReportPageInChromium : public testing::Test {
protected:
    void SetUp() override
    {
        // No silent skip: the page is only tested when a browser renders it.
        if (std::string(kChromium).empty() || access(kChromium, X_OK) != 0)
            FAIL() << "Chromium is missing (Debian package chromium; tools/install_deps.sh test installs it): "
                      "the HTML page cannot be tested without it";
    }
};


using Texts = std::vector<std::string>;

// Each row's cells sit under their headings and hold their whole text, in
// every block of rows (their columns are fixed once, from measured rows).
void ExpectRowsFit(const nlohmann::json& found, const std::string& where)
{
    EXPECT_LE(found["fit"]["shift"].get<double>(), 1.0) << where << ": a cell is off its heading's column";
    EXPECT_LE(found["fit"]["overflow"].get<double>(), 0.0) << where << ": a cell's text is wider than its cell";
}

Texts ChartLabels(const nlohmann::json& chart)
{
    Texts labels;
    for (const nlohmann::json& row : chart["rows"]) labels.push_back(row["label"]);
    return labels;
}

TEST_F(ReportPageInChromium, RendersSortsAndChartsEveryMachine)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes().Description("Beta").S32(layout::kCpuScore, 300).S32(layout::kDiskByteRate, 20));
    folder.Write("lab/B.RES", ResultBytes().Description("alpha").S32(layout::kCpuScore, 500).S32(layout::kDiskByteRate, 40));
    folder.Write("lab/C.RES", ResultBytes()
                                  .Description("Gamma")
                                  .S32(layout::kCpuScore, 100)
                                  .S32(layout::kDiskByteRate, 50)
                                  .S32(layout::kDiskBlockRate, 0));
    folder.Write("lab/D.RES", ResultBytes()
                                  .Description("<script>alert(1)</script><img src=x onerror=alert(2)>\x1b[2J")
                                  .S32(layout::kCpuScore, 400)
                                  .S32(layout::kDiskByteRate, 10));
    folder.Write("lab/E.RES", ResultBytes().Description("").S32(layout::kCpuScore, -5).S32(layout::kDiskByteRate, 30));
    // The files' dates: the page sorts them by the time, not by their text
    // (A's and C's read the same minute, 2027-01-02 14:03).
    const std::pair<const char*, time_t> dates[] = {{"lab/A.RES", 1798898620}, {"lab/B.RES", 946684800},
                                                    {"lab/C.RES", 1798898592}, {"lab/D.RES", 1000000000},
                                                    {"lab/E.RES", 1798761600}};
    for (const auto& date : dates) {
        struct timespec times[2] = {{date.second, 0}, {date.second, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.Path(date.first).c_str(), times, 0), 0);
    }
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const int fileDate = ColumnOfSortField(Report(), "fileDate");
    nlohmann::json found =
        ProbePage(folder, ReadWhole(folder.Path("page.html")), 1280, {4, 4, 0, 0, 1, 15, fileDate});
    ASSERT_FALSE(found.is_null());

    EXPECT_EQ(found["errors"], nlohmann::json::array()) << "script errors";
    EXPECT_EQ(found["blocked"], nlohmann::json::array()) << "loads the page's policy blocked";
    EXPECT_EQ(found["scripts"], 4) << "the listeners, the data, the page's own and the probe";
    EXPECT_EQ(found["images"], 0);
    EXPECT_GT(found["tableWidth"], 500);
    EXPECT_LE(found["pageOverflow"], 0);
    EXPECT_EQ(found["headings"][4], "Vykon hlavniho procesoru");
    EXPECT_EQ(found["headings"][15], "Prenosova rychlost HDD po bytech");
    EXPECT_EQ(found["rowsShown"], 5);
    ExpectRowsFit(found, "5 machines");
    EXPECT_EQ(found["status"], "") << "every row is shown";

    EXPECT_EQ(found["initial"].get<Texts>(), (Texts{"lab/B.RES", "lab/D.RES", "lab/A.RES", "lab/C.RES", "lab/E.RES"}));
    const std::string hostile = "<script>alert(1)</script><img src=x onerror=alert(2)>\u2190[2J";
    EXPECT_EQ(found["descriptions"][1], hostile);
    // A disk rate of 0 was not measured: a dash.
    EXPECT_EQ(found["blockRates"].get<Texts>(), (Texts{"5.00 MB/s", "5.00 MB/s", "5.00 MB/s", "-", "5.00 MB/s"}));
    const struct {
        int column;
        const char* order;
        Texts files;
    } clicks[] = {
        // The page comes sorted by CPU score, highest first: a click turns it.
        {4, "ascending", {"lab/E.RES", "lab/C.RES", "lab/A.RES", "lab/D.RES", "lab/B.RES"}},
        {4, "descending", {"lab/B.RES", "lab/D.RES", "lab/A.RES", "lab/C.RES", "lab/E.RES"}},
        {0, "ascending", {"lab/A.RES", "lab/B.RES", "lab/C.RES", "lab/D.RES", "lab/E.RES"}},
        {0, "descending", {"lab/E.RES", "lab/D.RES", "lab/C.RES", "lab/B.RES", "lab/A.RES"}},
        // Texts in the reader's order: empty, a sign, then letters whatever their case.
        {1, "ascending", {"lab/E.RES", "lab/D.RES", "lab/B.RES", "lab/A.RES", "lab/C.RES"}},
        // Numbers start highest first.
        {15, "descending", {"lab/C.RES", "lab/B.RES", "lab/E.RES", "lab/A.RES", "lab/D.RES"}},
        // The newest file first.
        {fileDate, "descending", {"lab/A.RES", "lab/C.RES", "lab/E.RES", "lab/D.RES", "lab/B.RES"}},
    };
    ASSERT_EQ(found["clicks"].size(), sizeof clicks / sizeof clicks[0]);
    // The labels by file: the description, cut in the middle; the file name for none.
    std::map<std::string, std::string> labelOf = {{"lab/A.RES", "Beta"},
                                                  {"lab/B.RES", "alpha"},
                                                  {"lab/C.RES", "Gamma"},
                                                  {"lab/D.RES", "<script>alert(1)</sc\u2026error=alert(2)>\u2190[2J"},
                                                  {"lab/E.RES", "lab/E.RES"}};
    for (size_t i = 0; i < found["clicks"].size(); ++i) {
        const nlohmann::json& click = found["clicks"][i];
        EXPECT_EQ(click["column"], clicks[i].column);
        EXPECT_EQ(click["order"], clicks[i].order) << "click " << i;
        EXPECT_EQ(click["files"].get<Texts>(), clicks[i].files) << "click " << i;
        // After a click every chart follows the table.
        Texts labels;
        for (const std::string& file : clicks[i].files) labels.push_back(labelOf[file]);
        for (const nlohmann::json& chart : click["charts"]) {
            EXPECT_EQ(ChartLabels(chart), labels) << "click " << i << ", " << chart["id"];
            EXPECT_NE(chart["caption"].get<std::string>().find("Poradi jako v tabulce"), std::string::npos);
        }
    }
    EXPECT_NE(found["clicks"][2]["charts"][0]["caption"].get<std::string>().find("(Soubor, vzestupne)"),
              std::string::npos);

    // Before a click each chart is in the order of its own values, highest
    // first; a value not above 0 has no bar and says why.
    ASSERT_EQ(found["charts"].size(), 3u);
    const struct {
        const char* id;
        Texts files;
        std::vector<std::string> values;
    } charts[] = {
        {"chart-cpuScore",
         {"lab/B.RES", "lab/D.RES", "lab/A.RES", "lab/C.RES", "lab/E.RES"},
         {"500 jednotek", "400 jednotek", "300 jednotek", "100 jednotek", "-5 jednotek"}},
        {"chart-diskByteRate",
         {"lab/C.RES", "lab/B.RES", "lab/E.RES", "lab/A.RES", "lab/D.RES"},
         {"50 B/s", "40 B/s", "30 B/s", "20 B/s", "10 B/s"}},
        {"chart-diskBlockRate",
         {"lab/B.RES", "lab/D.RES", "lab/A.RES", "lab/E.RES", "lab/C.RES"},
         {"5.00 MB/s", "5.00 MB/s", "5.00 MB/s", "5.00 MB/s", "nezmereno"}},
    };
    for (size_t c = 0; c < 3; ++c) {
        const nlohmann::json& chart = found["charts"][c];
        EXPECT_EQ(chart["id"], charts[c].id);
        Texts labels, values;
        for (const std::string& file : charts[c].files) labels.push_back(labelOf[file]);
        for (const nlohmann::json& row : chart["rows"]) values.push_back(row["value"]);
        EXPECT_EQ(ChartLabels(chart), labels) << charts[c].id;
        EXPECT_EQ(values, charts[c].values) << charts[c].id;
        EXPECT_NE(chart["caption"].get<std::string>().find("Serazeno podle hodnoty, nejvyssi prvni."), std::string::npos);
        for (const nlohmann::json& row : chart["rows"]) {
            bool measured = row["value"] != "nezmereno" && row["value"] != "-5 jednotek";
            EXPECT_EQ(row["bar"].is_null(), !measured) << charts[c].id << " " << row["label"];
        }
    }
    // Values within 20x of each other: a linear axis, bars as long as their values.
    const nlohmann::json& cpu = found["charts"][0];
    EXPECT_EQ(cpu["ticks"].get<Texts>(), (Texts{"0", "100", "200", "300", "400", "500"}));
    EXPECT_NEAR(cpu["rows"][0]["bar"].get<double>() / cpu["rows"][3]["bar"].get<double>(), 5.0, 0.1);
    EXPECT_NEAR(cpu["rows"][0]["bar"].get<double>(), cpu["rows"][0]["track"].get<double>(), 1.0);
}

// Values from an XT to a Pentium: on a log axis by default, labelled by
// decades; linear when asked. Every positive value has a visible bar either
// way, and the reference machine's bar is marked where its 1.0x line runs.
TEST_F(ReportPageInChromium, EveryMachineHasAVisibleBarOnEitherAxis)
{
    ScratchFolder folder;
    const int32_t scores[] = {22369508, 447390, 20000, 3000, 400};
    for (int i = 0; i < 5; ++i)
        folder.Write("lab/M" + std::to_string(i) + ".RES",
                     ResultBytes().Description("PC " + std::to_string(i)).S32(layout::kCpuScore, scores[i]));
    const struct {
        std::vector<std::string> scale;
        Texts ticks;
    } cases[] = {
        {{}, {"100", "1k", "10k", "100k", "1M", "10M", "100M"}},
        {{"--scale", "log"}, {"100", "1k", "10k", "100k", "1M", "10M", "100M"}},
        {{"--scale", "linear"}, {"0", "5M", "10M", "15M", "20M", "25M"}},
    };
    for (const auto& testCase : cases) {
        std::vector<std::string> arguments = {"--format", "html", "-o", "page.html", "--reference", "lab/M1.RES", "lab"};
        arguments.insert(arguments.end(), testCase.scale.begin(), testCase.scale.end());
        ReportRun run = RunReport(arguments, folder.root);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")));
        ASSERT_FALSE(found.is_null());
        EXPECT_EQ(found["errors"], nlohmann::json::array());
        const nlohmann::json& chart = found["charts"][0];
        std::string scale = testCase.scale.empty() ? "default" : testCase.scale[1];
        EXPECT_EQ(chart["ticks"].get<Texts>(), testCase.ticks) << scale;
        EXPECT_EQ(ChartLabels(chart), (Texts{"PC 0", "PC 1", "PC 2", "PC 3", "PC 4"})) << scale;
        double previous = 1e9;
        for (const nlohmann::json& row : chart["rows"]) {
            ASSERT_FALSE(row["bar"].is_null()) << scale << " " << row["label"];
            EXPECT_GE(row["bar"].get<double>(), 2.0) << scale << " " << row["label"];
            EXPECT_LE(row["bar"].get<double>(), previous) << scale;
            previous = row["bar"];
        }
        if (scale != "linear") {
            // 400 to 22 million, five decades apart, each a decade's length.
            double decade = chart["rows"][0]["track"].get<double>() / 6;
            EXPECT_NEAR(chart["rows"][1]["bar"].get<double>() - chart["rows"][2]["bar"].get<double>(),
                        decade * log10(447390.0 / 20000), 1.5);
        }
        // The reference machine: its bar marked, the 1.0x line at its end.
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(chart["rows"][i]["reference"], i == 1) << scale;
        EXPECT_NE(chart["caption"].get<std::string>().find("1.0x"), std::string::npos);
        std::string reference = chart["reference"];
        ASSERT_NE(reference, "");
        EXPECT_NEAR(std::stod(reference),
                    100 * chart["rows"][1]["bar"].get<double>() / chart["rows"][1]["track"].get<double>(), 0.5);
        EXPECT_EQ(chart["lineOnTop"], true) << "the 1.0x line over PC 0's bar, not under it";
        EXPECT_EQ(chart["rows"][1]["value"], "447\u202F390 jednotek (1.0x)");
    }
}

// One machine scoring exactly 1000 on a log axis: the decade below it and
// its own, two ticks at the track's ends, and its bar the whole track.
TEST_F(ReportPageInChromium, ALogAxisOfOneValueHasTwoTicksAtItsEnds)
{
    ScratchFolder folder;
    folder.Write("lab/ONE.RES", ResultBytes().Description("PC").S32(layout::kCpuScore, 1000));
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "--scale", "log", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")));
    ASSERT_FALSE(found.is_null());
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    const nlohmann::json& chart = found["charts"][0];
    EXPECT_EQ(chart["ticks"].get<Texts>(), (Texts{"100", "1k"}));
    EXPECT_EQ(chart["tickPlaces"].get<Texts>(), (Texts{"0%", "100%"}));
    ASSERT_EQ(chart["rows"].size(), 1u);
    ASSERT_FALSE(chart["rows"][0]["bar"].is_null());
    EXPECT_NEAR(chart["rows"][0]["bar"].get<double>(), chart["rows"][0]["track"].get<double>(), 1.0);
}

// Scores of three chosen classes: the CPU chart shows the loop's time, the
// one axis they share, and says so; the ratios are of the CPU's speed.
TEST_F(ReportPageInChromium, AMixedRoomChartsTheLoopTime)
{
    ScratchFolder folder;
    folder.Write("lab/XT.RES", ResultBytes().Description("XT").U8(layout::kCpuClass, 1).S32(layout::kCpuScore, 5096));
    folder.Write("lab/486.RES", ResultBytes().Description("486").U8(layout::kCpuClass, 3).S32(layout::kCpuScore, 124276));
    folder.Write("lab/P5.RES", ResultBytes().Description("P5").S32(layout::kCpuScore, 22369508));
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "--reference", "lab/XT.RES", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")));
    ASSERT_FALSE(found.is_null());
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    const nlohmann::json& chart = found["charts"][0];
    EXPECT_EQ(chart["id"], "chart-loopSeconds");
    EXPECT_NE(chart["caption"].get<std::string>().find("graf ukazuje cas smycky CPU"), std::string::npos)
        << chart["caption"];
    EXPECT_EQ(ChartLabels(chart), (Texts{"XT", "486", "P5"})) << "the longest loop first";
    Texts values;
    for (const nlohmann::json& row : chart["rows"]) values.push_back(row["value"]);
    // 5120, 149 and 0 ticks; the speed as the reference's loop over each one's (ticks + 1).
    EXPECT_EQ(values, (Texts{"281.22 s (1.0x)", "8.18 s (34.1x)", "0.00 s (5121.0x)"}));
    for (const nlohmann::json& row : chart["rows"]) {
        ASSERT_FALSE(row["bar"].is_null()) << row["label"] << ": a loop within one tick has a bar too";
        EXPECT_GE(row["bar"].get<double>(), row["track"].get<double>() / 10 - 1) << row["label"];
    }
    EXPECT_EQ(chart["lineOnTop"], nullptr) << "the reference's is the longest bar";
    EXPECT_EQ(chart["groups"].size(), 0u);
    // The table by CPU score: no ratio of scores of another class.
    Texts scores;
    for (const nlohmann::json& row : found["table"]) scores.push_back(row[4]);
    EXPECT_EQ(scores, (Texts{"22\u202F369\u202F508 jednotek (jina trida)", "124\u202F276 jednotek (jina trida)",
                             "5\u202F096 jednotek (1.0x)"}));

    // By class: each group's bar spans its members' loop times.
    run = RunReport({"--format", "html", "-o", "page.html", "--group-by", "selectedCpuClass", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    found = ProbePage(folder, ReadWhole(folder.Path("page.html")));
    ASSERT_FALSE(found.is_null());
    const nlohmann::json& byClass = found["charts"][0];
    ASSERT_EQ(byClass["groups"].size(), 3u);
    EXPECT_EQ(byClass["groups"][0]["label"], "80286 a nizsi (1)");
    EXPECT_EQ(byClass["groups"][0]["value"], "281.22 s (281.22 az 281.22)");
    EXPECT_EQ(byClass["groups"][2]["label"], "Pentium 1-4 (1)");
    for (const nlohmann::json& group : byClass["groups"]) EXPECT_TRUE(group["bar"]) << group["label"];
}

// On a phone the label goes above its bar, on a wide screen beside it; the
// chart's text is the table's size at both, and no label is cut off.
TEST_F(ReportPageInChromium, ChartTextIsAsLargeAsTheTablesAtAnyWidth)
{
    ScratchFolder folder;
    for (int i = 1; i <= 12; ++i)
        folder.Write("lab/PC" + std::to_string(i) + ".RES",
                     ResultBytes()
                         .Description("Skolni ucebna informatiky c. 2, lavice u okna, PC " + std::to_string(i) +
                                      (i % 2 ? ", 486DX2/66" : ", Pentium 133 MHz, 16 MB RAM"))
                         .S32(layout::kCpuScore, 1000 * i * i));
    folder.Write("lab/WIDE.RES", ResultBytes().Description(std::string(60, 'W')).S32(layout::kCpuScore, 50));
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int width : {390, 1280}) {
        nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")), width);
        ASSERT_FALSE(found.is_null());
        EXPECT_EQ(found["errors"], nlohmann::json::array());
        EXPECT_EQ(found["width"], width);
        EXPECT_LE(found["pageOverflow"], 0) << width;
        ExpectRowsFit(found, std::to_string(width) + " px");
        const nlohmann::json& layout = found["layout"];
        EXPECT_EQ(layout["tableFont"], "14px");
        for (const char* font : {"labelFont", "valueFont", "tickFont"}) EXPECT_EQ(layout[font], layout["tableFont"]) << width;
        EXPECT_GE(layout["labelText"].get<double>(), 0.95 * layout["tableText"].get<double>()) << width;
        std::vector<double> label = layout["label"].get<std::vector<double>>(), track = layout["track"].get<std::vector<double>>();
        if (width == 390) {
            EXPECT_LE(label[3], track[1] + 0.5) << "label above its bar";
            EXPECT_NEAR(label[0], track[0], 1.0);
        } else {
            EXPECT_LE(label[2], track[0]) << "label beside its bar";
            EXPECT_LT(label[1], track[3]);
            EXPECT_GT(label[3], track[1]);
        }
        EXPECT_GE(layout["track"][2].get<double>() - layout["track"][0].get<double>(), 100) << width;
        for (const nlohmann::json& chart : found["charts"])
            for (const nlohmann::json& row : chart["rows"]) {
                EXPECT_LE(row["overflow"], 0) << width << " " << row["label"];
                EXPECT_LE(row["right"], width) << width << " " << row["label"];
            }
        Texts labels = ChartLabels(found["charts"][0]);
        // Cut in the middle; where that leaves two alike, with the file's name.
        EXPECT_EQ(labels[0], "Skolni ucebna inform\u2026 133 MHz, 16 MB RAM (PC12.RES)");
        EXPECT_EQ(labels[1], "Skolni ucebna inform\u2026a, PC 11, 486DX2/66");
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size()) << "labels tell machines apart";
    }
}

// 250 machines: the table makes its rows as they scroll into view, its
// heading row and file column stay in view, and each chart shows its ends
// and the reference machine rather than every bar.
TEST_F(ReportPageInChromium, AFleetShowsTheEndsOfEachChart)
{
    ScratchFolder folder;
    for (int i = 0; i < 250; ++i) {
        char name[32];
        snprintf(name, sizeof name, "lab/room%d/M%03d.RES", i % 5, i);
        folder.Write(name, ResultBytes()
                               .Description("Lab " + std::to_string(i % 5) + ", PC " + std::to_string(i))
                               .S32(layout::kCpuScore, 1000 + i * 37 % 250 * 1000)
                               .S32(layout::kDiskByteRate, i % 50 == 7 ? 0 : 20000 + i));
    }
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "--reference", "lab/room2/M107.RES", "lab"},
                              folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")), 1280, {0});
    ASSERT_FALSE(found.is_null());
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    EXPECT_EQ(found["rowsShown"], 200);
    EXPECT_EQ(found["status"], "Zobrazeno 200 z 250 radku, dalsi pribudou pri posunu tabulky.");
    EXPECT_EQ(found["rowsAfterScroll"], 250);
    EXPECT_EQ(found["fit"]["blocks"], 2) << "200 rows, then 50";
    ExpectRowsFit(found, "250 machines");
    // Scrolled to, the last block shows its last row in the box, below the heading.
    const nlohmann::json& last = found["lastRow"];
    ASSERT_EQ(last["files"].size(), 250u);
    EXPECT_EQ(last["text"], last["files"].back());
    EXPECT_GE(last["row"][1].get<double>(), last["heading"][3].get<double>() - 1.0);
    EXPECT_LE(last["row"][3].get<double>(), last["box"][3].get<double>() + 1.0);
    EXPECT_TRUE(last["found"]) << "the last row's description found in the page";

    // Scrolled down and right in its box, the heading row sits at the box's
    // top and the file column at its left while the description moved.
    const nlohmann::json& sticky = found["sticky"];
    EXPECT_GT(sticky["scrolled"][0], 100);
    EXPECT_GT(sticky["scrolled"][1], 100);
    EXPECT_NEAR(sticky["heading"][1].get<double>(), sticky["box"][1].get<double>(), 2.0);
    EXPECT_NEAR(sticky["file"][0].get<double>(), sticky["box"][0].get<double>(), 2.0);
    EXPECT_LT(sticky["description"][0].get<double>(), sticky["file"][0].get<double>());

    // Machines left out of a chart are counted in its gaps.
    auto skipped = [](const nlohmann::json& chart) {
        size_t count = 0;
        for (const nlohmann::json& gap : chart["gaps"]) {
            std::string text = gap;
            size_t digit = text.find_first_of("0123456789");
            if (digit != std::string::npos) count += std::stoul(text.substr(digit));
        }
        return count;
    };
    // CPU: 20 fastest, the reference machine (41st), 20 slowest.
    const nlohmann::json& cpu = found["charts"][0];
    ASSERT_EQ(cpu["rows"].size(), 41u);
    EXPECT_EQ(cpu["rows"][20]["label"], "Lab 2, PC 107");
    EXPECT_TRUE(cpu["rows"][20]["reference"]);
    EXPECT_EQ(cpu["gaps"].get<Texts>(), (Texts{"\u2026 20 dalsich stroju \u2026", "\u2026 189 dalsich stroju \u2026"}));
    EXPECT_NE(cpu["caption"].get<std::string>().find("Zobrazeno prvnich a poslednich 20 z 250 stroju a referencni stroj."),
              std::string::npos);
    // Disk: the 5 machines not measured are counted, not drawn; the
    // reference machine is one of them, so there are no ratios.
    const nlohmann::json& disk = found["charts"][1];
    ASSERT_EQ(disk["rows"].size(), 40u);
    EXPECT_EQ(disk["gaps"].back(), "Nezmereno: 5 stroju");
    EXPECT_EQ(skipped(disk), 250u - 40);
    EXPECT_NE(disk["caption"].get<std::string>().find("Referencni stroj tuto hodnotu nema zmerenu"), std::string::npos);
    for (const nlohmann::json& row : disk["rows"]) EXPECT_FALSE(row["bar"].is_null()) << row["label"];
    EXPECT_EQ(disk["rows"].back()["value"], "19.5 KB/s (-)") << "the reference machine's rate was not measured";

    // Sorted by file, the charts show the table's first and last machines.
    const nlohmann::json& click = found["clicks"][0];
    ASSERT_EQ(click["descriptions"].size(), 200u);
    for (const nlohmann::json& chart : click["charts"]) {
        Texts labels = ChartLabels(chart);
        ASSERT_GE(labels.size(), 40u);
        for (size_t i = 0; i < 20; ++i) EXPECT_EQ(labels[i], click["descriptions"][i]) << chart["id"] << " row " << i;
        EXPECT_EQ(skipped(chart), 250 - labels.size()) << chart["id"];
    }
}

// The summary per group and the chosen columns, every field of the layout
// among them: the page shows what the table and the other formats show.
TEST_F(ReportPageInChromium, SummaryAndChosenColumns)
{
    ScratchFolder folder;
    folder.Write("lab/a/1.RES", ResultBytes().Description("A1").S32(layout::kCpuScore, 1000).U8(layout::kDetectedNpu, 2));
    folder.Write("lab/a/2.RES", ResultBytes().Description("A2").S32(layout::kCpuScore, 3000).U16(layout::kXmsLargestKb, 777));
    folder.Write("lab/b/3.RES", ResultBytes().Description("B3").S32(layout::kCpuScore, 5000).S32(layout::kDiskBlockRate, 0));
    const std::vector<std::string> columns = {"file", "detectedNpu", "xmsLargestKb", "heapFree", "heapLargest",
                                              "cpuScore", "diskBlockRate"};
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ",") + column;
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "--group-by", "folder", "--columns", list, "lab"},
                              folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")), 1280, {0});
    ASSERT_FALSE(found.is_null());
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    Texts headings;
    for (const std::string& column : columns) headings.push_back(ColumnHeadingOf(column));
    EXPECT_EQ(found["headings"].get<Texts>(), headings);
    EXPECT_EQ(found["initial"].get<Texts>(), (Texts{"lab/b/3.RES", "lab/a/2.RES", "lab/a/1.RES"}));
    // The columns sort as the page's own: a click on the file column.
    EXPECT_EQ(found["clicks"][0]["files"].get<Texts>(), (Texts{"lab/a/1.RES", "lab/a/2.RES", "lab/b/3.RES"}));
    TextRef npu = CodeName(Field("detectedNpu"), 2);
    ASSERT_NE(npu, nullptr);
    EXPECT_EQ(found["table"][0].get<Texts>(),
              (Texts{"lab/b/3.RES", TextOf(CodeName(Field("detectedNpu"), 0)),
                     "15\u202F168 kB", "32 kB", "32 kB", "5\u202F000 jednotek", "-"}));
    EXPECT_EQ(found["table"][1][2], "777 kB");
    EXPECT_EQ(found["table"][2][1], TextOf(npu));

    ASSERT_TRUE(found["summary"].is_object());
    EXPECT_EQ(found["summary"]["title"], "Souhrn podle: Adresar");
    EXPECT_EQ(found["summary"]["headings"][0], "Adresar");
    EXPECT_EQ(found["summary"]["headings"][1], "Pocet stroju");
    ASSERT_EQ(found["summary"]["rows"].size(), 2u);
    Texts a = found["summary"]["rows"][0].get<Texts>(), b = found["summary"]["rows"][1].get<Texts>();
    ASSERT_EQ(a.size(), 17u);
    EXPECT_EQ((Texts{a[0], a[1], a[2], a[3], a[4], a[5], a[6]}),
              (Texts{"lab/a", "2", "1\u202F000 jednotek", "2\u202F000 jednotek", "3\u202F000 jednotek",
                     "1\u202F414.2 jednotek", "3.0x"}));
    EXPECT_EQ((Texts{b[0], b[1], b[12], b[13], b[14], b[15], b[16]}), (Texts{"lab/b", "1", "-", "-", "-", "-", "-"}))
        << "a block rate not measured";

    // Each chart: the groups, highest median first, then the machines.
    const nlohmann::json& cpu = found["charts"][0];
    ASSERT_EQ(cpu["groups"].size(), 2u);
    EXPECT_EQ(cpu["groups"][0]["label"], "lab/b (1)");
    EXPECT_EQ(cpu["groups"][0]["value"], "5\u202F000 jednotek (5\u202F000 az 5\u202F000)");
    EXPECT_EQ(cpu["groups"][1]["label"], "lab/a (2)");
    EXPECT_EQ(cpu["groups"][1]["value"], "2\u202F000 jednotek (1\u202F000 az 3\u202F000)");
    EXPECT_TRUE(cpu["groups"][1]["bar"]);
    EXPECT_TRUE(cpu["groups"][1]["span"]);
    EXPECT_EQ(ChartLabels(cpu), (Texts{"B3", "A2", "A1"}));
    const nlohmann::json& block = found["charts"][2];
    ASSERT_EQ(block["groups"].size(), 2u);
    EXPECT_EQ(block["groups"][1]["label"], "lab/b (1)");
    EXPECT_EQ(block["groups"][1]["value"], "nezmereno");
    EXPECT_FALSE(block["groups"][1]["bar"]);
}

}  // namespace
