// The HTML page in headless Chromium: it renders without a script error or
// a blocked load, the table holds every machine, clicking a heading sorts by
// that column (and again the other way), each chart has one bar per machine,
// and the hostile description stays text. A probe script added to a copy of
// the page does the clicks and leaves its findings in the page's DOM, which
// Chromium prints (--dump-dom) once the scripts have run.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>
#include "tests/report/report_fixtures.h"

namespace {

const char kChromium[] = KORVANEK_CHROMIUM;

// Error and security-policy listeners, first thing in the page.
const char kListeners[] =
    "<script>window.korvanekErrors=[];window.korvanekBlocked=[];"
    "window.addEventListener('error',function(e){korvanekErrors.push(String(e.message))});"
    "document.addEventListener('securitypolicyviolation',function(e){korvanekBlocked.push(e.violatedDirective+' '+e.blockedURI)});"
    "</script>";

// After the page's own script: the clicks and what they gave, as
// percent-encoded JSON in <pre id="probe">.
const char kProbe[] = R"(<script>(function () {
  var table = document.getElementById("machines");
  var heads = table.tHead.rows[0].cells;
  function cells(column) {
    return Array.prototype.map.call(table.tBodies[0].rows, function (row) { return row.cells[column].textContent; });
  }
  var found = {
    headings: Array.prototype.map.call(heads, function (head) { return head.textContent; }),
    initial: cells(0),
    descriptions: cells(1),
    clicks: [],
    charts: Array.prototype.map.call(document.querySelectorAll("svg.chart"), function (svg) {
      return {id: svg.id, bars: svg.querySelectorAll("rect.bar").length,
              labels: Array.prototype.map.call(svg.querySelectorAll("text.label"),
                                               function (t) { return t.textContent; }),
              // Where each label starts and ends in its box, and the box's width.
              labelSpans: Array.prototype.map.call(svg.querySelectorAll("text.label"), function (t) {
                var box = t.getBBox();
                return [box.x, box.x + box.width, Number(t.parentNode.getAttribute("width"))];
              }),
              widths: Array.prototype.map.call(svg.querySelectorAll("rect.bar"),
                                               function (r) { return r.getBBox().width; })};
    }),
    scripts: document.scripts.length,
    images: document.images.length,
    tableWidth: table.getBoundingClientRect().width,
    // The table scrolls in its own box: the page itself is never wider than the window.
    pageOverflow: document.documentElement.scrollWidth - window.innerWidth
  };
  [4, 4, 0, 0, 1, 13].forEach(function (column) {
    heads[column].dispatchEvent(new MouseEvent("click", {bubbles: true}));
    found.clicks.push({column: column, order: heads[column].getAttribute("aria-sort"), files: cells(0)});
  });
  found.errors = window.korvanekErrors;
  found.blocked = window.korvanekBlocked;
  var probe = document.createElement("pre");
  probe.id = "probe";
  probe.textContent = encodeURIComponent(JSON.stringify(found));
  document.body.appendChild(probe);
})();</script>)";

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// The page with the listeners and the probe, opened in Chromium; the probe's findings.
nlohmann::json ProbePage(const ScratchFolder& folder, const std::string& page)
{
    std::string probed = page;
    size_t head = probed.find("<head>");
    size_t end = probed.rfind("</body>");
    if (head == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no <head> or </body> in the page";
        return nullptr;
    }
    probed.insert(end, kProbe);
    probed.insert(head + 6, kListeners);
    std::string path = folder.Write("probed.html", std::vector<uint8_t>(probed.begin(), probed.end()));
    std::string command = std::string("timeout 120 ") + kChromium +
                          " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" + folder.Path("profile") +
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

TEST_F(ReportPageInChromium, RendersSortsAndChartsEveryMachine)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes().Description("Beta").S32(layout::kCpuScore, 300).S32(layout::kDiskByteRate, 20));
    folder.Write("lab/B.RES", ResultBytes().Description("alpha").S32(layout::kCpuScore, 500).S32(layout::kDiskByteRate, 40));
    folder.Write("lab/C.RES", ResultBytes().Description("Gamma").S32(layout::kCpuScore, 100).S32(layout::kDiskByteRate, 50));
    folder.Write("lab/D.RES", ResultBytes()
                                  .Description("<script>alert(1)</script><img src=x onerror=alert(2)>\x1b[2J")
                                  .S32(layout::kCpuScore, 400)
                                  .S32(layout::kDiskByteRate, 10));
    folder.Write("lab/E.RES", ResultBytes().Description("").S32(layout::kCpuScore, -5).S32(layout::kDiskByteRate, 30));
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")));
    ASSERT_FALSE(found.is_null());

    EXPECT_EQ(found["errors"], nlohmann::json::array()) << "script errors";
    EXPECT_EQ(found["blocked"], nlohmann::json::array()) << "loads the page's policy blocked";
    EXPECT_EQ(found["scripts"], 3) << "the listeners, the page's own and the probe";
    EXPECT_EQ(found["images"], 0);
    EXPECT_GT(found["tableWidth"], 500);
    EXPECT_LE(found["pageOverflow"], 0);
    EXPECT_EQ(found["headings"][4], "Vykon hlavniho procesoru");
    EXPECT_EQ(found["headings"][13], "Prenosova rychlost HDD po bytech");

    using Files = std::vector<std::string>;
    EXPECT_EQ(found["initial"].get<Files>(), (Files{"lab/B.RES", "lab/D.RES", "lab/A.RES", "lab/C.RES", "lab/E.RES"}));
    EXPECT_EQ(found["descriptions"][1], "<script>alert(1)</script><img src=x onerror=alert(2)>\u2190[2J");
    const struct {
        int column;
        const char* order;
        Files files;
    } clicks[] = {
        // The page comes sorted by CPU score, highest first: a click turns it.
        {4, "ascending", {"lab/E.RES", "lab/C.RES", "lab/A.RES", "lab/D.RES", "lab/B.RES"}},
        {4, "descending", {"lab/B.RES", "lab/D.RES", "lab/A.RES", "lab/C.RES", "lab/E.RES"}},
        {0, "ascending", {"lab/A.RES", "lab/B.RES", "lab/C.RES", "lab/D.RES", "lab/E.RES"}},
        {0, "descending", {"lab/E.RES", "lab/D.RES", "lab/C.RES", "lab/B.RES", "lab/A.RES"}},
        // Texts in the reader's order: empty, a sign, then letters whatever their case.
        {1, "ascending", {"lab/E.RES", "lab/D.RES", "lab/B.RES", "lab/A.RES", "lab/C.RES"}},
        // Numbers start highest first.
        {13, "descending", {"lab/C.RES", "lab/B.RES", "lab/E.RES", "lab/A.RES", "lab/D.RES"}},
    };
    ASSERT_EQ(found["clicks"].size(), sizeof clicks / sizeof clicks[0]);
    for (size_t i = 0; i < found["clicks"].size(); ++i) {
        EXPECT_EQ(found["clicks"][i]["column"], clicks[i].column);
        EXPECT_EQ(found["clicks"][i]["order"], clicks[i].order) << "click " << i;
        EXPECT_EQ(found["clicks"][i]["files"].get<Files>(), clicks[i].files) << "click " << i;
    }

    ASSERT_EQ(found["charts"].size(), 3u);
    const char* ids[] = {"chart-cpuScore", "chart-diskByteRate", "chart-diskBlockRate"};
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& chart = found["charts"][i];
        EXPECT_EQ(chart["id"], ids[i]);
        EXPECT_EQ(chart["bars"], 5) << ids[i];
        // Each bar is labelled with the description (the file name for none).
        EXPECT_EQ(chart["labels"].get<Files>(),
                  (Files{"alpha", "<script>alert(1)</script><img src=x oner\u2026", "Beta", "Gamma", "lab/E.RES"}))
            << ids[i];
    }
    // The longest bar is the largest score; a negative score has none.
    std::vector<double> widths = found["charts"][0]["widths"].get<std::vector<double>>();
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_GT(widths[0], widths[1]);
    EXPECT_GT(widths[1], widths[2]);
    EXPECT_GT(widths[3], 0);
    EXPECT_EQ(widths[4], 0);
}

TEST_F(ReportPageInChromium, ChartLabelsAreCutToTheirRoom)
{
    // Glyphs wider than the report can know: the page cuts the labels itself.
    ScratchFolder folder;
    folder.Write("lab/W.RES", ResultBytes().Description(std::string(50, 'W')).S32(layout::kCpuScore, 300));
    folder.Write("lab/BLOCK.RES", ResultBytes().Description(std::string(45, '\xdb')).S32(layout::kCpuScore, 200));
    folder.Write("lab/SHORT.RES", ResultBytes().Description("486 DX/33").S32(layout::kCpuScore, 100));
    ReportRun run = RunReport({"--format", "html", "-o", "page.html", "lab"}, folder.root);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json found = ProbePage(folder, ReadWhole(folder.Path("page.html")));
    ASSERT_FALSE(found.is_null());
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    const std::string full[] = {std::string(50, 'W'), Cp437ToUtf8(std::vector<uint8_t>(45, 0xDB)), "486 DX/33"};
    for (const nlohmann::json& chart : found["charts"]) {
        ASSERT_EQ(chart["labels"].size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            std::vector<double> span = chart["labelSpans"][i].get<std::vector<double>>();
            EXPECT_GE(span[0], -0.5) << "label " << i << " starts outside its box";
            EXPECT_LE(span[1], span[2] + 0.5) << "label " << i;
            std::string label = chart["labels"][i];
            if (i == 2) {
                EXPECT_EQ(label, full[i]);
                continue;
            }
            // Cut, with an ellipsis, to the most that fits.
            const std::string ellipsis = "\u2026";
            ASSERT_GT(label.size(), ellipsis.size());
            EXPECT_EQ(label.substr(label.size() - ellipsis.size()), ellipsis) << label;
            EXPECT_EQ(full[i].rfind(label.substr(0, label.size() - ellipsis.size()), 0), 0u) << label;
            EXPECT_GT(span[1] - span[0], span[2] * 0.8) << "cut no more than needed: " << label;
        }
    }
}

}  // namespace
