// The four formats against small reports made here: the table's columns and
// the viewer's texts, CSV read back by an RFC 4180 reader, JSON read back
// by the JSON library, the page's markup; and files of hostile bytes in each.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include "korvanek_version.h"
#include "report/report.h"
#include "report/summary.h"
#include "tests/report/report_fixtures.h"

namespace {

// The files' dates in UTC, whatever the machine's zone (the programs run get it too).
const bool kInUtc = (setenv("TZ", "UTC0", 1), tzset(), true);

MachineRecord Machine(const ResultBytes& file, const std::string& path)
{
    MachineRecord record;
    memcpy(record.bytes, file.bytes.data(), sizeof record.bytes);
    record.path = path;
    DecodeMachine(&record);
    return record;
}

Report ReportOf(const std::vector<MachineRecord>& machines, const MachineRecord* reference = nullptr)
{
    Report report;
    report.machines = machines;
    if (reference != nullptr) {
        report.hasReference = true;
        report.reference = *reference;
        for (const MachineRecord& machine : machines) report.ratios.push_back(RatiosOf(machine, *reference));
    }
    return report;
}

// Two machines that differ in every shown value, one with edge values.
std::vector<MachineRecord> TwoMachines()
{
    ResultBytes edge;
    edge.Description("")
        .U8(layout::kCpuClass, 0)
        .U8(layout::kDetectedCpu, 3)
        .U16(layout::kXmsTotalKb, 65535)
        .U16(layout::kBaseMemoryKb, 0)
        .S32(layout::kVideoMemoryKb, INT32_MIN)
        .U16(layout::kVesaVersion, 0x0110)
        .Oem("")
        .S32(layout::kDiskCapacity, -1)
        .S32(layout::kDiskFree, 1048576)
        .S32(layout::kDiskByteRate, INT32_MAX)
        .S32(layout::kDiskBlockRate, 0)
        .S32(layout::kCpuScore, -7)
        .NoModes()
        .Mode(0x108);
    MachineRecord saved = Machine(ResultBytes(), "lab/P133.RES");
    saved.fileTime = 1798898592;  // 2027-01-02 14:03:12 UTC
    return {saved, Machine(edge, "lab/EDGE.RES")};
}

// The machines with the chosen class of the first.
std::vector<MachineRecord> OneClass(std::vector<MachineRecord> machines)
{
    for (MachineRecord& machine : machines) machine.bytes[layout::kCpuClass] = machines[0].bytes[layout::kCpuClass];
    return machines;
}

std::string Table(const Report& report)
{
    std::string out;
    WriteTable(report, 0, &out);
    return out;
}

// Characters of a UTF-8 line from one character position to another.
std::string Characters(const std::string& line, size_t from, size_t to)
{
    std::string part;
    size_t position = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        if (((uint8_t)line[at] & 0xC0) != 0x80 && at > 0) ++position;
        if (position >= from && position < to) part += line[at];
    }
    return part;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
}

// The table as cells: the rule's runs of dashes give the columns; the
// heading lines above it are joined per column.
struct TableCells {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
};

TableCells ReadTable(const std::string& table)
{
    std::vector<std::string> lines = Lines(table);
    size_t rule = 0;
    while (rule < lines.size() && lines[rule].rfind("--", 0) != 0) ++rule;
    EXPECT_LT(rule, lines.size()) << table;
    std::vector<std::pair<size_t, size_t>> spans;
    const std::string& dashes = rule < lines.size() ? lines[rule] : "";
    for (size_t at = 0; at < dashes.size();) {
        size_t end = dashes.find(' ', at);
        if (end == std::string::npos) end = dashes.size();
        spans.push_back({at, end});
        at = dashes.find_first_not_of(' ', end);
        if (at == std::string::npos) break;
    }
    TableCells cells;
    for (const auto& span : spans) {
        std::string heading;
        for (size_t i = 0; i < rule; ++i) {
            std::string part = Trimmed(Characters(lines[i], span.first, span.second));
            if (!part.empty()) heading += (heading.empty() ? "" : " ") + part;
        }
        cells.headings.push_back(heading);
    }
    for (size_t i = rule + 1; i < lines.size(); ++i) {
        std::vector<std::string> row;
        for (const auto& span : spans) {
            // Nothing may spill into the gap before the next column.
            EXPECT_EQ(Trimmed(Characters(lines[i], span.second, span.second + 2)), "") << lines[i];
            row.push_back(Trimmed(Characters(lines[i], span.first, span.second)));
        }
        cells.rows.push_back(row);
    }
    return cells;
}

TEST(ReportTable, ViewersLabelsAndValueTextsInAlignedColumns)
{
    TableCells cells = ReadTable(Table(ReportOf(TwoMachines())));
    std::vector<std::string> headings = {
        "Soubor", "Popis", "Udany typ CPU", "Zjisteny typ CPU", "Vykon hlavniho procesoru", "Smycka CPU (tiky)",
        "Smycka CPU (s)", "Velikost pameti XMS",
        "Velikost konvencni pameti", "Velikost VRAM", "Verze VESA BIOSu", "Vyrobce VGA / BIOS", "Video rezimy VESA",
        "Kapacita aktualniho disku", "Volne misto na HDD", "Prenosova rychlost HDD po bytech",
        "Prenosova rychlost HDD po KB", "Datum souboru"};
    EXPECT_EQ(cells.headings, headings);
    ASSERT_EQ(cells.rows.size(), 2u);
    // Thousands apart by a narrow no-break space, rates in the unit their size calls for.
    std::vector<std::string> first = {"lab/P133.RES", "P133, 64 MB RAM", "Pentium 1-4", "80386 a vyssi",
                                      "1\u202F242\u202F750 jednotek", "17 tiku", "0.93 s", "15\u202F168 kB", "640 kB", "2\u202F048 kB",
                                      "2.0", "S3 Incorporated. Trio64", "2/17", "1\u202F015 MB", "251 MB",
                                      "32.0 KB/s", "5.00 MB/s", "2027-01-02 14:03"};
    // Codes without a name show nothing and 0110h is 1.16, as on the viewer; a
    // capacity of -1 is DOS's answer for an invalid drive.
    std::vector<std::string> edge = {"lab/EDGE.RES", "", "", "", "-7 jednotek", "-", "-", "65\u202F535 kB", "0 kB",
                                     "-2\u202F147\u202F483\u202F648 kB", "1.16", "", "0/17", "neplatny", "1 MB",
                                     "2\u202F048 MB/s", "-",  // a rate of 0 was not measured
                                     "1970-01-01 00:00"};
    EXPECT_EQ(cells.rows[0], first);
    EXPECT_EQ(cells.rows[1], edge);
}

TEST(ReportTable, RatiosToTheReferenceInTheirCells)
{
    MachineRecord reference = Machine(ResultBytes().S32(layout::kCpuScore, 517824).S32(layout::kDiskByteRate, 0),
                                      "ref/REF.RES");
    TableCells cells = ReadTable(Table(ReportOf(TwoMachines(), &reference)));
    ASSERT_EQ(cells.rows.size(), 2u);
    EXPECT_EQ(cells.rows[0][4], "1\u202F242\u202F750 jednotek (2.4x)");
    EXPECT_EQ(cells.rows[0][6], "0.93 s (-)") << "the reference's score is none of its class: no loop time";
    EXPECT_EQ(cells.rows[0][15], "32.0 KB/s (-)") << "a zero reference rate gives no ratio";
    EXPECT_EQ(cells.rows[0][16], "5.00 MB/s (1.0x)");
    EXPECT_EQ(cells.rows[1][4], "-7 jednotek (jina trida)") << "class 0 beside class 4";
    EXPECT_EQ(cells.rows[1][16], "-") << "a rate not measured has no ratio";
    EXPECT_EQ(Lines(Table(ReportOf(TwoMachines(), &reference)))[0],
              "Pomery v zavorkach jsou k referencnimu stroji: ref/REF.RES (P133, 64 MB RAM)");
}

// A table laid out for a width: its bands (split by blank lines), each read
// as a table, with the lines of a cell that goes on over more lines joined
// to it (a break at a space gives the space back). The files tell where a
// row ends: a file name may go on over lines too.
std::vector<TableCells> ReadBands(const std::string& table, const std::vector<std::string>& files)
{
    std::vector<TableCells> bands;
    std::string band;
    std::vector<std::string> lines = Lines(table);
    lines.push_back("");
    for (const std::string& line : lines) {
        if (!line.empty()) {
            band += line + "\n";
            continue;
        }
        if (band.empty()) continue;
        TableCells cells = ReadTable(band);
        TableCells joined;
        joined.headings = cells.headings;
        for (const std::vector<std::string>& row : cells.rows) {
            bool rowDone = !joined.rows.empty() && joined.rows.size() <= files.size() &&
                           joined.rows.back()[0] == files[joined.rows.size() - 1];
            if (joined.rows.empty() || (rowDone && !row[0].empty())) {
                joined.rows.push_back(row);
                continue;
            }
            joined.rows.back()[0] += row[0];
            for (size_t c = 1; c < row.size(); ++c)
                if (!row[c].empty()) joined.rows.back()[c] += " " + row[c];
        }
        bands.push_back(joined);
        band.clear();
    }
    return bands;
}

TEST(ReportTable, ForATerminalWidthTheColumnsComeInBandsThatFitIt)
{
    std::vector<MachineRecord> machines = TwoMachines();
    std::string longDescription;
    for (int word = 0; word < 30; ++word) longDescription += "slovo" + std::to_string(word) + " ";
    longDescription.pop_back();  // 239 characters
    const char oem[] = "Cirrus Logic GD5446 VGA BIOS Version 1.02 Copyright 1996 Cirrus";
    machines.push_back(Machine(ResultBytes().Description(longDescription).Oem(oem), "lab/a/rather/long/folder/name/LONG.RES"));
    Report report = ReportOf(machines);
    TableCells whole = ReadTable(Table(report));

    for (size_t width : {80u, 60u, 132u}) {
        std::string table;
        WriteTable(report, width, &table);
        EXPECT_EQ(ControlCodeFault(table, false), "");
        for (const std::string& line : Lines(table)) EXPECT_LE(DisplayWidth(line), width) << line;
        // Every band starts with the files; together they hold every column once, in order.
        std::vector<std::string> files;
        for (const std::vector<std::string>& row : whole.rows) files.push_back(row[0]);
        std::vector<TableCells> bands = ReadBands(table, files);
        ASSERT_GT(bands.size(), 1u) << width;
        std::vector<std::string> headings = {"Soubor"};
        std::vector<std::vector<std::string>> rows(machines.size());
        for (const TableCells& band : bands) {
            ASSERT_EQ(band.headings[0], "Soubor");
            ASSERT_EQ(band.rows.size(), machines.size()) << table;
            headings.insert(headings.end(), band.headings.begin() + 1, band.headings.end());
            for (size_t r = 0; r < machines.size(); ++r) {
                EXPECT_EQ(band.rows[r][0], bands[0].rows[r][0]);
                rows[r].insert(rows[r].end(), band.rows[r].begin() + 1, band.rows[r].end());
            }
        }
        EXPECT_EQ(headings, whole.headings) << width;
        for (size_t r = 0; r < machines.size(); ++r) {
            EXPECT_EQ(bands[0].rows[r][0], files[r]);
            // Nothing cut: the cells whole, as the line-per-machine table would cut them.
            std::vector<std::string> texts;
            for (const ReportCell& cell : ReportCells(report, r)) texts.push_back(cell.text);
            EXPECT_EQ(std::vector<std::string>(rows[r]), std::vector<std::string>(texts.begin() + 1, texts.end()))
                << "row " << r << " at width " << width;
        }
    }
    std::string table;
    WriteTable(report, 0, &table);
    EXPECT_EQ(table, Table(report)) << "no width: one line per machine";
}

// The rule lines of a table, one for each band.
std::vector<std::string> Rules(const std::string& table)
{
    std::vector<std::string> rules;
    for (const std::string& line : Lines(table))
        if (line.rfind("--", 0) == 0) rules.push_back(line);
    return rules;
}

// A column that ends exactly at the end of the line still belongs to its
// band. At every width where one of the unbanded table's columns ends, the
// first band is the unbanded table up to there; one cell narrower, that
// column starts the next band.
TEST(ReportTable, AColumnThatFillsTheLineExactlyStaysInItsBand)
{
    Report report = ReportOf(TwoMachines());
    const std::string whole = Rules(Table(report)).at(0);
    std::vector<size_t> columnEnds;
    for (size_t at = 0; at < whole.size(); ++at)
        if (whole[at] == '-' && (at + 1 == whole.size() || whole[at + 1] == ' ')) columnEnds.push_back(at + 1);
    size_t widthsTried = 0;
    for (size_t i = 2; i < columnEnds.size(); ++i) {
        size_t width = columnEnds[i];
        if (width - 1 < 40) continue;  // the narrowest table the program lays out
        ++widthsTried;
        std::string table;
        WriteTable(report, width, &table);
        std::vector<std::string> rules = Rules(table);
        EXPECT_EQ(rules.at(0), whole.substr(0, width)) << "at width " << width << ":\n" << table;
        table.clear();
        WriteTable(report, width - 1, &table);
        rules = Rules(table);
        EXPECT_EQ(rules.at(0), whole.substr(0, columnEnds[i - 1])) << "at width " << width - 1 << ":\n" << table;
        ASSERT_GE(rules.size(), 2u);
        // The file column again, then that column.
        const size_t columnStart = whole.rfind(' ', columnEnds[i] - 1) + 1;
        const std::string start = whole.substr(0, columnEnds[0]) + "  " + whole.substr(columnStart, width - columnStart);
        EXPECT_EQ(rules[1].substr(0, start.size() + 1), rules[1].size() > start.size() ? start + " " : start)
            << "at width " << width - 1 << ", the column starts the next band:\n" << table;
    }
    EXPECT_GE(widthsTried, 3u) << whole;
}

TEST(ReportTable, CellTextsWrapAtSpacesOrBetweenCharactersByTheirCells)
{
    const struct {
        const char* text;
        size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 10, {"short"}},
        {"", 10, {""}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 8, {"one two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"  lead", 4, {"  le", "ad"}},
        // Wide characters take two cells, a combining mark none.
        {"\u6570\u636e\u4e2d\u5fc3", 5, {"\u6570\u636e", "\u4e2d\u5fc3"}},
        {"cafe\u0301 bar", 5, {"cafe\u0301", "bar"}},
        {"\u2190[31m\u266a\u25d9x", 3, {"\u2190[3", "1m\u266a", "\u25d9x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapCellText(c.text, c.width), c.lines) << c.text << " at " << c.width;
    EXPECT_EQ(DisplayWidth("\u6570\u636e.RES"), 8u);
    EXPECT_EQ(DisplayWidth("e\u0301"), 1u);
    EXPECT_EQ(DisplayWidth("\u2554\u2550\u2557\u2591"), 4u) << "the PC's box and shade glyphs take one cell";
}

TEST(ReportTable, WideFileNamesStayAligned)
{
    Report report = ReportOf({Machine(ResultBytes().Description("a"), "\u6570\u636e\u4e2d\u5fc3.RES"),
                              Machine(ResultBytes().Description("b"), "cafe\u0301.RES"),
                              Machine(ResultBytes().Description("c"), "plain.RES")});
    std::vector<std::string> lines = Lines(Table(report));
    ASSERT_GE(lines.size(), 3u);
    size_t rule = 0;
    while (lines[rule].rfind("--", 0) != 0) ++rule;
    size_t descriptionColumn = lines[rule].find(" -") + 1;
    for (size_t i = rule + 1; i < lines.size(); ++i) {
        std::string row = lines[i];
        size_t at = row.find("  ") + 2;
        while (row[at] == ' ') ++at;
        EXPECT_EQ(DisplayWidth(row.substr(0, at)), descriptionColumn) << row;
    }
}

// RFC 4180: fields split by commas, quoted fields with doubled quotes,
// records ended by CRLF. Fails the test on anything else.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, char separator = ',')
{
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    for (size_t at = 0; at < text.size();) {
        std::string& field = records.back().back();
        if (text[at] == '"' && field.empty()) {
            for (++at;; ++at) {
                if (at >= text.size()) {
                    ADD_FAILURE() << "unclosed quote";
                    return records;
                }
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        field += '"';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += text[at];
            }
            if (at < text.size() && text[at] != separator && text[at] != '\r') ADD_FAILURE() << "text after a quote";
            continue;
        }
        if (text[at] == separator) {
            records.back().push_back("");
            ++at;
        } else if (text[at] == '\r') {
            EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << "CR without LF at " << at;
            at += 2;
            if (at < text.size()) records.push_back(std::vector<std::string>(1));
        } else {
            EXPECT_NE(text[at], '"') << "quote inside an unquoted field at " << at;
            EXPECT_NE(text[at], '\n') << "bare LF at " << at;
            field += text[at++];
        }
    }
    return records;
}

std::string Csv(const Report& report, char separator = ',')
{
    std::string out;
    CsvOptions options;
    options.separator = separator;
    WriteCsv(report, &out, options);
    return out;
}

TEST(ReportCsv, HeadingOfFieldNamesAndOneRecordPerMachine)
{
    std::string text = Csv(ReportOf(TwoMachines()));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::vector<std::string>> records = ReadCsv(text);
    // Each class code with its name beside it; the file's date in ISO 8601.
    std::vector<std::string> heading = {
        "file", "fileDate", "selectedCpuClass", "selectedCpuClassName", "machineDescription", "vesaModeFlags",
        "detectedCpu", "detectedCpuName", "detectedNpu", "detectedNpuName", "xmsTotalKb", "xmsLargestKb",
        "baseMemoryKb", "heapFree", "heapLargest", "videoMemoryKb", "vesaOemName", "vesaVersion", "diskCapacity",
        "diskFree", "diskByteRate", "diskBlockRate", "cpuScore", "loopTicks", "loopSeconds"};
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], heading);
    // Exact numbers, never grouped or scaled.
    std::vector<std::string> first = {"lab/P133.RES", "2027-01-02T14:03:12+00:00", "4", "Pentium 1-4",
                                      "P133, 64 MB RAM", "0x101 0x103", "2", "80386 a vyssi", "0", "8087", "15168",
                                      "15168", "640", "32768", "32768", "2048", "S3 Incorporated. Trio64", "512",
                                      "1065287680", "264175616", "32768", "5242880", "1242750", "17", "0.934"};
    // Class 0 has no score constant, so no loop time.
    std::vector<std::string> edge = {"lab/EDGE.RES", "1970-01-01T00:00:00+00:00", "0", "", "", "0x108", "3", "",
                                     "0", "8087", "65535", "15168", "0", "32768", "32768", "-2147483648", "",
                                     "272", "-1", "1048576", "2147483647", "", "-7", "", ""};  // a rate of 0: not measured
    EXPECT_EQ(records[1], first);
    EXPECT_EQ(records[2], edge);
    EXPECT_NE(text.find("\"P133, 64 MB RAM\""), std::string::npos) << "a comma is quoted";
}

TEST(ReportCsv, RatioColumnsWithAReferenceEmptyForNone)
{
    MachineRecord reference = Machine(ResultBytes().S32(layout::kCpuScore, 517824).S32(layout::kDiskByteRate, 0),
                                      "REF.RES");
    std::vector<std::vector<std::string>> records = ReadCsv(Csv(ReportOf(TwoMachines(), &reference)));
    ASSERT_EQ(records.size(), 3u);
    ASSERT_EQ(records[0].size(), 29u);
    EXPECT_EQ(std::vector<std::string>(records[0].end() - 4, records[0].end()),
              (std::vector<std::string>{"cpuScoreRatio", "diskByteRateRatio", "diskBlockRateRatio", "cpuSpeedRatio"}));
    EXPECT_EQ(std::vector<std::string>(records[1].end() - 4, records[1].end()),
              (std::vector<std::string>{"2.4", "", "1", ""}))
        << "517824 is no score of class 4 (no loop gives it): no loop time, so no speed ratio";
    EXPECT_EQ(std::vector<std::string>(records[2].end() - 4, records[2].end()),
              (std::vector<std::string>{"", "", "", ""}))
        << "another chosen class: no ratio of scores; a rate not measured has no ratio";
}

// The machines of a JSON document.
nlohmann::json Json(const Report& report)
{
    std::string out;
    WriteJson(report, &out);
    return nlohmann::json::parse(out)["machines"];
}

TEST(ReportJson, TypedFieldsWithClassNamesAndModes)
{
    nlohmann::json machines = Json(ReportOf(TwoMachines()));
    ASSERT_TRUE(machines.is_array());
    ASSERT_EQ(machines.size(), 2u);
    nlohmann::json expected = nlohmann::json::parse(R"({
        "file": "lab/P133.RES", "fileDate": "2027-01-02T14:03:12+00:00",
        "selectedCpuClass": 4, "selectedCpuClassName": "Pentium 1-4",
        "machineDescription": "P133, 64 MB RAM",
        "vesaModeFlags": [257, 259], "standardVesaModes": ["640x480x256", "800x600x256"],
        "detectedCpu": 2, "detectedCpuName": "80386 a vyssi",
        "detectedNpu": 0, "detectedNpuName": "8087",
        "xmsTotalKb": 15168, "xmsLargestKb": 15168, "baseMemoryKb": 640, "heapFree": 32768, "heapLargest": 32768,
        "videoMemoryKb": 2048, "vesaOemName": "S3 Incorporated. Trio64",
        "vesaVersion": 512, "vesaVersionText": "2.0",
        "diskCapacity": 1065287680, "diskFree": 264175616, "diskByteRate": 32768, "diskBlockRate": 5242880,
        "cpuScore": 1242750, "loopTicks": 17, "loopSeconds": 0.934})");
    EXPECT_EQ(machines[0], expected);
    const nlohmann::json& edge = machines[1];
    EXPECT_TRUE(edge["selectedCpuClassName"].is_null());
    EXPECT_TRUE(edge["detectedCpuName"].is_null());
    EXPECT_EQ(edge["vesaModeFlags"], nlohmann::json::array({0x108}));
    EXPECT_EQ(edge["standardVesaModes"], nlohmann::json::array());
    EXPECT_TRUE(edge["videoMemoryKb"].is_number_integer());
    EXPECT_EQ(edge["videoMemoryKb"], INT32_MIN);
    EXPECT_EQ(edge["diskByteRate"], INT32_MAX);
    EXPECT_EQ(edge["vesaVersionText"], "1.16");
    EXPECT_FALSE(edge.contains("cpuScoreRatio")) << "ratios only with a reference";

    // The layout's order, each name after its code.
    std::string text;
    WriteJson(ReportOf(TwoMachines()), &text);
    std::vector<std::string> keys;
    nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(text)["machines"];
    for (auto it = ordered[0].begin(); it != ordered[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "file", "fileDate", "selectedCpuClass", "selectedCpuClassName", "machineDescription", "vesaModeFlags",
                        "standardVesaModes", "detectedCpu", "detectedCpuName", "detectedNpu", "detectedNpuName",
                        "xmsTotalKb", "xmsLargestKb", "baseMemoryKb", "heapFree", "heapLargest", "videoMemoryKb",
                        "vesaOemName", "vesaVersion", "vesaVersionText", "diskCapacity", "diskFree", "diskByteRate",
                        "diskBlockRate", "cpuScore", "loopTicks", "loopSeconds"}));
}

TEST(ReportJson, RatiosAreNumbersOrNull)
{
    MachineRecord reference = Machine(ResultBytes().S32(layout::kCpuScore, 517824).S32(layout::kDiskByteRate, 0),
                                      "REF.RES");
    nlohmann::json machines = Json(ReportOf(TwoMachines(), &reference));
    EXPECT_EQ(machines[0]["cpuScoreRatio"], 2.4);
    EXPECT_TRUE(machines[0]["diskByteRateRatio"].is_null());
    EXPECT_EQ(machines[0]["diskBlockRateRatio"], 1.0);
    EXPECT_TRUE(machines[1]["diskBlockRateRatio"].is_null()) << "a rate not measured has no ratio";
    EXPECT_TRUE(machines[1]["cpuScoreRatio"].is_null()) << "another chosen class";
}

// ---- summaries, chosen columns and the separator in CSV and JSON ----------

// Four machines in two folders and two classes; the disk of two not measured.
Report FourMachines(const std::string& groupBy)
{
    Report report = ReportOf({
        Machine(ResultBytes().U8(layout::kCpuClass, 1).S32(layout::kCpuScore, 900).S32(layout::kDiskByteRate, 2000)
                    .S32(layout::kDiskBlockRate, 90000),
                "lab/xt/A.RES"),
        Machine(ResultBytes().U8(layout::kCpuClass, 1).S32(layout::kCpuScore, 1101).S32(layout::kDiskByteRate, 0)
                    .S32(layout::kDiskBlockRate, 110000),
                "lab/xt/B.RES"),
        Machine(ResultBytes().U8(layout::kCpuClass, 4).S32(layout::kCpuScore, 1200000).S32(layout::kDiskByteRate, 0)
                    .S32(layout::kDiskBlockRate, 0),
                "lab/p5/C.RES"),
        Machine(ResultBytes().U8(layout::kCpuClass, 4).S32(layout::kCpuScore, 1000000).S32(layout::kDiskByteRate, 0),
                "D.RES"),
    });
    report.summary = SummarizeMachines(report.machines, groupBy);
    return report;
}

TEST(ReportSummary, CountMinimumMedianMaximumOfWhatWasMeasured)
{
    Summary all = FourMachines("").summary;
    ASSERT_EQ(all.groups.size(), 1u);
    const SummaryGroup& group = all.groups[0];
    EXPECT_EQ(group.count, 4u);
    // Scores of two chosen classes are on two scales: no statistic of them.
    const FigureStats& cpu = group.figures[kCpuScoreFigure];
    EXPECT_EQ(cpu.measured, 4u);
    EXPECT_TRUE(cpu.mixedClasses);
    EXPECT_FALSE(cpu.minimum || cpu.median || cpu.maximum || cpu.deviation || cpu.spread)
        << "a median of 1101 and 1000000 would read as a figure of neither class";
    const FigureStats& bytes = group.figures[kDiskByteRateFigure];
    EXPECT_EQ(bytes.measured, 1u) << "a rate of 0 was not measured";
    EXPECT_EQ(*bytes.minimum, 2000);
    EXPECT_EQ(*bytes.median, 2000);
    EXPECT_EQ(*bytes.maximum, 2000);
    const FigureStats& blocks = group.figures[kDiskBlockRateFigure];
    EXPECT_EQ(blocks.measured, 3u);
    EXPECT_EQ(*blocks.median, 110000) << "an odd count: the middle one";
    EXPECT_FALSE(bytes.deviation) << "one machine: no deviation";
    EXPECT_EQ(*bytes.spread, 1.0);

    // Groups in the order of their values: codes by number, folders by name.
    Summary byClass = FourMachines("selectedCpuClass").summary;
    ASSERT_EQ(byClass.groups.size(), 2u);
    EXPECT_EQ(byClass.groupHeading, "Udany typ CPU");
    EXPECT_EQ(byClass.groups[0].name, "80286 a nizsi");
    EXPECT_EQ(*byClass.groups[0].value, 1);
    EXPECT_EQ(byClass.groups[1].name, "Pentium 1-4");
    const FigureStats& p5 = byClass.groups[1].figures[kCpuScoreFigure];
    EXPECT_FALSE(p5.mixedClasses);
    EXPECT_EQ(*p5.minimum, 1000000);
    EXPECT_EQ(*p5.median, (1000000 + 1200000) / 2.0) << "an even count: the mean of the middle two";
    EXPECT_EQ(*p5.maximum, 1200000);
    EXPECT_FALSE(byClass.groups[1].figures[kDiskByteRateFigure].minimum) << "none measured in the group";
    // How steady: a sample's standard deviation and the highest over the lowest.
    const FigureStats& xtBlocks = byClass.groups[0].figures[kDiskBlockRateFigure];
    EXPECT_NEAR(*xtBlocks.deviation, 20000 / sqrt(2.0), 1e-9) << "90000 and 110000";
    EXPECT_NEAR(*xtBlocks.spread, 110000.0 / 90000, 1e-12);
    EXPECT_FALSE(byClass.groups[1].figures[kDiskByteRateFigure].spread) << "none measured";
    Summary byFolder = FourMachines("folder").summary;
    std::vector<std::string> folders;
    for (const SummaryGroup& g : byFolder.groups) folders.push_back(g.name + ":" + std::to_string(g.count));
    EXPECT_EQ(folders, (std::vector<std::string>{".:1", "lab/p5:1", "lab/xt:2"}));

    // By a disk rate: those not measured are a group of their own, "-", last.
    Summary byRate = FourMachines("diskByteRate").summary;
    std::vector<std::string> rates;
    for (const SummaryGroup& g : byRate.groups) rates.push_back(g.name + ":" + std::to_string(g.count));
    EXPECT_EQ(rates, (std::vector<std::string>{"2000:1", "-:3"}));
    EXPECT_FALSE(byRate.groups[1].value) << "no number for a rate not measured";
}

TEST(ReportSummary, TableBlockAfterTheMachines)
{
    Report report = FourMachines("selectedCpuClass");
    std::string table = Table(report);
    size_t title = table.find("\nSouhrn podle: Udany typ CPU\n");
    ASSERT_NE(title, std::string::npos) << table;
    TableCells machines = ReadTable(table.substr(0, title));
    EXPECT_EQ(machines.rows.size(), 4u);
    TableCells groups = ReadTable(table.substr(table.find('\n', title + 1) + 1));
    ASSERT_EQ(groups.rows.size(), 2u);
    EXPECT_EQ(groups.headings[0], "Udany typ CPU");
    EXPECT_EQ(groups.headings[1], "Pocet stroju");
    EXPECT_EQ(groups.headings[2], "Vykon hlavniho procesoru min");
    EXPECT_EQ(groups.headings[5], "Vykon hlavniho procesoru sm. odch.");
    EXPECT_EQ(groups.headings[6], "Vykon hlavniho procesoru max/min");
    // 201 / sqrt(2) = 142.13; 1101 / 900 = 1.22.
    EXPECT_EQ(groups.rows[0], (std::vector<std::string>{"80286 a nizsi", "2", "900 jednotek",
                                                         "1\u202F000.5 jednotek", "1\u202F101 jednotek",
                                                         "142.1 jednotek", "1.2x", "1.95 KB/s", "1.95 KB/s",
                                                         "1.95 KB/s", "-", "1.0x", "87.9 KB/s", "97.7 KB/s",
                                                         "107 KB/s", "13.8 KB/s", "1.2x"}));
    EXPECT_EQ(groups.rows[1][7], "-") << "no rate measured in the group";
    // Without --group-by, one block for the whole set; its two classes' scores
    // say why they have no figure, the rates keep theirs.
    std::string whole = Table(FourMachines(""));
    title = whole.find("\nSouhrn vsech stroju\n");
    ASSERT_NE(title, std::string::npos) << whole;
    TableCells all = ReadTable(whole.substr(whole.find('\n', title + 1) + 1));
    ASSERT_EQ(all.rows.size(), 1u);
    EXPECT_EQ(all.headings[1], "Vykon hlavniho procesoru min");
    EXPECT_EQ(std::vector<std::string>(all.rows[0].begin(), all.rows[0].begin() + 7),
              (std::vector<std::string>{"4", "ruzne tridy", "ruzne tridy", "ruzne tridy", "ruzne tridy",
                                        "ruzne tridy", "1.95 KB/s"}));
}

TEST(ReportSummary, CsvRecordsOfTheirOwnKindOnlyWhenGrouped)
{
    EXPECT_EQ(Csv(FourMachines("")).rfind("file,", 0), 0u) << "no --group-by: the machines' CSV as ever";
    std::vector<std::vector<std::string>> records = ReadCsv(Csv(FourMachines("folder")));
    ASSERT_EQ(records.size(), 1u + 4 + 3);
    std::vector<std::string> heading = records[0];
    EXPECT_EQ(heading[0], "record");
    EXPECT_EQ(heading[1], "file");
    auto at = [&](const std::string& name) {
        return (size_t)(std::find(heading.begin(), heading.end(), name) - heading.begin());
    };
    ASSERT_LT(at("diskBlockRateMax"), heading.size());
    for (size_t i = 1; i < records.size(); ++i) ASSERT_EQ(records[i].size(), heading.size()) << "record " << i;
    EXPECT_EQ(records[1][0], "machine");
    EXPECT_EQ(records[1][at("group")], "");
    const std::vector<std::string>& xt = records[7];
    EXPECT_EQ(xt[0], "group");
    EXPECT_EQ(xt[at("file")], "");
    EXPECT_EQ(xt[at("group")], "lab/xt");
    EXPECT_EQ(xt[at("count")], "2");
    EXPECT_EQ(xt[at("cpuScoreMedian")], "1000.5");
    EXPECT_EQ(xt[at("diskByteRateMeasured")], "1");
    EXPECT_EQ(xt[at("cpuScoreStdDev")], "142.1");
    EXPECT_EQ(xt[at("cpuScoreMaxMinRatio")], "1.223");
    EXPECT_EQ(xt[at("diskByteRateStdDev")], "") << "one machine";
    EXPECT_EQ(records[6][at("diskByteRateMin")], "") << "lab/p5 has no rate measured";
}

TEST(ReportSummary, JsonSummaryAndTheDocumentAroundIt)
{
    std::string text;
    WriteJson(FourMachines("selectedCpuClass"), &text);
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto it = document.begin(); it != document.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"schemaVersion", "generator", "reference", "machines", "summary"}));
    EXPECT_EQ(document["schemaVersion"], 1);
    EXPECT_EQ(document["generator"]["name"], "korvanek-report");
    EXPECT_EQ(document["generator"]["version"], KORVANEK_VERSION);
    EXPECT_EQ(document["summary"]["groupBy"], "selectedCpuClass");
    nlohmann::json expected = nlohmann::json::parse(R"({
        "group": "80286 a nizsi", "groupValue": 1, "count": 2,
        "cpuScore": {"measured": 2, "min": 900, "median": 1000.5, "max": 1101, "stdDev": 142.1, "maxMinRatio": 1.223},
        "diskByteRate": {"measured": 1, "min": 2000, "median": 2000, "max": 2000, "stdDev": null, "maxMinRatio": 1},
        "diskBlockRate": {"measured": 2, "min": 90000, "median": 100000, "max": 110000, "stdDev": 14142.1,
                          "maxMinRatio": 1.222}})");
    EXPECT_EQ(nlohmann::json(document["summary"]["groups"][0]), expected);
    EXPECT_TRUE(document["summary"]["groups"][1]["diskByteRate"]["min"].is_null());
    EXPECT_TRUE(document["machines"][1]["diskByteRate"].is_null()) << "not measured";
    EXPECT_EQ(document["machines"][0]["diskByteRate"], 2000);

    std::string whole;
    WriteJson(FourMachines(""), &whole);
    nlohmann::json all = nlohmann::json::parse(whole)["summary"];
    EXPECT_TRUE(all["groupBy"].is_null());
    EXPECT_TRUE(all["groups"][0]["group"].is_null());
    EXPECT_EQ(all["groups"][0]["count"], 4);
    // Two chosen classes: the scores' statistics none, and the note says why.
    EXPECT_EQ(all["groups"][0]["cpuScore"], nlohmann::json::parse(R"({"measured": 4, "min": null, "median": null,
        "max": null, "stdDev": null, "maxMinRatio": null, "note": "ruzne tridy"})"));
    EXPECT_FALSE(document["summary"]["groups"][0]["cpuScore"].contains("note")) << "one class";
}

TEST(ReportColumns, ChosenColumnsInTheirOrderInEveryFormat)
{
    MachineRecord reference = Machine(ResultBytes().S32(layout::kCpuScore, 621389), "REF.RES");
    Report report = ReportOf(TwoMachines(), &reference);
    report.columns = {"cpuScoreRatio", "detectedNpu", "heapFree", "file", "cpuScore", "xmsLargestKb"};
    std::string text = Table(report);
    TableCells table = ReadTable(text.substr(text.find("\n\n") + 2));  // after the reference's line
    EXPECT_EQ(table.headings, (std::vector<std::string>{"Vykon hlavniho procesoru (pomer)", "Zjisteny typ NPU",
                                                        "Volna konvencni pamet", "Soubor",
                                                        "Vykon hlavniho procesoru", "Nejvetsi blok pameti XMS"}));
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"2.0x", "8087", "32 kB", "lab/P133.RES", "1\u202F242\u202F750 jednotek",
                                                       "15\u202F168 kB"}))
        << "a ratio with a column of its own is not repeated in its figure's cell";
    std::vector<std::vector<std::string>> csv = ReadCsv(Csv(report));
    EXPECT_EQ(csv[0], (std::vector<std::string>{"cpuScoreRatio", "detectedNpu", "detectedNpuName", "heapFree", "file",
                                                "cpuScore", "xmsLargestKb"}))
        << "a code is followed by its name";
    EXPECT_EQ(csv[1], (std::vector<std::string>{"2", "0", "8087", "32768", "lab/P133.RES", "1242750", "15168"}));
    std::string json;
    WriteJson(report, &json);
    nlohmann::ordered_json machine = nlohmann::ordered_json::parse(json)["machines"][0];
    std::vector<std::string> keys;
    for (auto it = machine.begin(); it != machine.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"cpuScoreRatio", "detectedNpu", "detectedNpuName", "heapFree", "file",
                                              "cpuScore", "xmsLargestKb"}))
        << "a code is followed by its name";
    // Without a choice the figure's cell carries its ratio.
    report.columns.clear();
    text = Table(report);
    EXPECT_EQ(ReadTable(text.substr(text.find("\n\n") + 2)).rows[0][4], "1\u202F242\u202F750 jednotek (2.0x)");
}

// A spreadsheet opening the CSV would run a text that starts like a
// formula: by default it gets a leading "'"; raw CSV keeps every byte, and
// numbers (a negative one too) are never touched.
TEST(ReportCsv, TextsThatStartLikeAFormulaGetAQuoteUnlessRaw)
{
    const struct {
        std::string description;
        std::string shown;  // the CSV field by default
    } cases[] = {
        {"=HYPERLINK(\"http://x.cz\";\"klik\")", "'=HYPERLINK(\"http://x.cz\";\"klik\")"},
        {"+SUM(A1:A9)", "'+SUM(A1:A9)"},
        {"-2", "'-2"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"Pentium =1+1", "Pentium =1+1"},
        {" =1+1", " =1+1"},
        {"'quoted", "'quoted"},
        {"", ""},
    };
    for (const auto& c : cases) {
        MachineRecord machine = Machine(ResultBytes().Description(c.description).Oem(c.description)
                                            .S32(layout::kCpuScore, -7).S32(layout::kVideoMemoryKb, INT32_MIN),
                                        c.description.empty() ? "=cmd.RES" : "lab/P.RES");
        Report report = ReportOf({machine});
        std::vector<std::vector<std::string>> records = ReadCsv(Csv(report));
        ASSERT_EQ(records.size(), 2u) << c.description;
        const std::vector<std::string>& names = records[0];
        auto field = [&](const std::vector<std::vector<std::string>>& csv, const char* name) {
            return csv[1][std::find(names.begin(), names.end(), name) - names.begin()];
        };
        EXPECT_EQ(field(records, "machineDescription"), c.shown);
        EXPECT_EQ(field(records, "vesaOemName"), c.shown);
        EXPECT_EQ(field(records, "cpuScore"), "-7") << "a negative number is a number";
        EXPECT_EQ(field(records, "videoMemoryKb"), "-2147483648");
        if (c.description.empty()) EXPECT_EQ(field(records, "file"), "'=cmd.RES") << "a file's name too";

        CsvOptions raw;
        raw.raw = true;
        std::string text;
        WriteCsv(report, &text, raw);
        std::vector<std::vector<std::string>> exact = ReadCsv(text);
        EXPECT_EQ(field(exact, "machineDescription"), c.description) << "--csv-raw keeps the bytes";
        if (c.description.empty()) EXPECT_EQ(field(exact, "file"), "=cmd.RES");
    }
    // A tab or a CR cannot start a decoded text (they are CP437 glyphs), but would be one too.
    for (const char* text : {"\tx", "\rx", "=", "+", "-", "@"}) EXPECT_TRUE(StartsLikeFormula(text)) << text;
    for (const char* text : {"", "x=1", " -1", "0x101 0x103", "2027-01-02T14:03:12+01:00"})
        EXPECT_FALSE(StartsLikeFormula(text)) << text;
}

TEST(ReportNumbers, ThousandsGroupedAndRatesInTheUnitTheirSizeCallsFor)
{
    const std::string thin = "\u202F";  // a narrow no-break space, one cell wide
    const struct {
        double value;
        int decimals;
        std::string text;
    } grouped[] = {
        {0, 0, "0"},
        {999, 0, "999"},
        {1000, 0, "1" + thin + "000"},
        {-1000, 0, "-1" + thin + "000"},
        {-999, 0, "-999"},
        {1242778, 0, "1" + thin + "242" + thin + "778"},
        {-2147483648.0, 0, "-2" + thin + "147" + thin + "483" + thin + "648"},
        {1000.5, 1, "1" + thin + "000.5"},
        {123456.25, 2, "123" + thin + "456.25"},
    };
    for (const auto& c : grouped) EXPECT_EQ(GroupedNumber(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(DisplayWidth(GroupedNumber(1242778, 0)), 9u);

    const struct {
        double bytesPerSecond;
        std::string text;
    } rates[] = {
        {1, "1 B/s"},
        {-5, "-5 B/s"},  // a damaged file's number, as it is
        {512.5, "512.5 B/s"},  // a median between two
        {1023, "1" + thin + "023 B/s"},
        {1024, "1.00 KB/s"},
        {2000, "1.95 KB/s"},
        {10234, "9.99 KB/s"},
        {10235, "10.0 KB/s"},
        {32768, "32.0 KB/s"},
        {102400, "100 KB/s"},
        {1047552, "1" + thin + "023 KB/s"},
        {1048575, "1.00 MB/s"},  // not "1 024 KB/s"
        {5242880, "5.00 MB/s"},
        {10485760, "10.0 MB/s"},
        {2147483647, "2" + thin + "048 MB/s"},
    };
    for (const auto& c : rates) EXPECT_EQ(RateText(c.bytesPerSecond), c.text) << c.bytesPerSecond;
}

TEST(ReportCsv, AnotherSeparatorQuotesFieldsThatHoldIt)
{
    Report report = ReportOf({Machine(ResultBytes().Description("a;b, c").S32(layout::kCpuScore, 5), "x;y.RES")});
    MachineRecord reference = Machine(ResultBytes().S32(layout::kCpuScore, 2), "REF.RES");
    report.hasReference = true;
    report.reference = reference;
    report.ratios = {RatiosOf(report.machines[0], reference)};
    report.columns = {"file", "machineDescription", "cpuScoreRatio"};
    std::string text = Csv(report, ';');
    EXPECT_EQ(text, "file;machineDescription;cpuScoreRatio\r\n\"x;y.RES\";\"a;b, c\";2.5\r\n")
        << "a field that holds the separator is quoted; a ratio keeps its decimal point";
    EXPECT_EQ(ReadCsv(text, ';')[1], (std::vector<std::string>{"x;y.RES", "a;b, c", "2.5"}));

    // A separator that numbers hold: they are quoted as texts are.
    for (char separator : {'1', '.', '-'}) {
        Report numbers = ReportOf({Machine(ResultBytes().S32(layout::kCpuScore, -1342778), "P1.RES")});
        numbers.hasReference = true;
        numbers.reference = Machine(ResultBytes().S32(layout::kCpuScore, -2), "REF.RES");
        numbers.ratios = {RatiosOf(numbers.machines[0], numbers.reference)};
        numbers.columns = {"file", "cpuScore", "cpuScoreRatio"};
        std::vector<std::vector<std::string>> records = ReadCsv(Csv(numbers, separator), separator);
        ASSERT_EQ(records.size(), 2u) << separator;
        EXPECT_EQ(records[1], (std::vector<std::string>{"P1.RES", "-1342778", ""})) << separator;
    }
    Report half = ReportOf({Machine(ResultBytes().S32(layout::kCpuScore, 5), "A.RES")});
    half.hasReference = true;
    half.reference = reference;
    half.ratios = {RatiosOf(half.machines[0], reference)};
    half.columns = {"cpuScoreRatio"};
    EXPECT_EQ(ReadCsv(Csv(half, '.'), '.')[1], (std::vector<std::string>{"2.5"}));
}

std::string Html(const Report& report)
{
    std::string out;
    WriteHtml(report, HtmlOptions(), &out);
    return out;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The page's machines: the JSON block its script builds the page from.
nlohmann::json PageData(const std::string& page)
{
    const std::string start = "<script type=\"application/json\" id=\"report-data\">";
    size_t at = page.find(start);
    if (at == std::string::npos) return nullptr;
    at += start.size();
    return nlohmann::json::parse(page.substr(at, page.find("</script>", at) - at));
}

TEST(ReportHtml, OnePageWithNothingFromOutside)
{
    std::string page = Html(ReportOf(TwoMachines()));
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(Count(page, "<script"), 2u) << "the data and the page's own";
    EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
    EXPECT_NE(page.find(std::string("<meta name=\"generator\" content=\"korvanek-report ") + KORVANEK_VERSION + "\">"),
              std::string::npos);
    // The SVG namespace is a name, not a load; nothing else names a place.
    std::string rest = page;
    for (size_t at; (at = rest.find("xmlns=\"http://www.w3.org/2000/svg\"")) != std::string::npos;) rest.erase(at, 34);
    for (const char* load : {"http:", "https:", "src=", "href=", "url(", "@import", "//"})
        EXPECT_EQ(rest.find(load), std::string::npos) << load;
    EXPECT_NE(page.find("<th scope=\"col\" data-type=\"number\" aria-sort=\"descending\"><div>Vykon hlavniho procesoru</div></th>"),
              std::string::npos);

    nlohmann::json data = PageData(page);
    ASSERT_FALSE(data.is_null());
    EXPECT_EQ(data["count"], 2);
    EXPECT_EQ(data["cells"][0]["texts"], nlohmann::json::array({"lab/P133.RES", "lab/EDGE.RES"}));
    // The empty description's label is the file name.
    EXPECT_EQ(data["labels"], nlohmann::json::array({"P133, 64 MB RAM", "lab/EDGE.RES"}));
    // A disk rate of 0 was not measured: a dash in the table, no bar, no number.
    int blockRate = ColumnOfSortField(Report(), "diskBlockRate");
    EXPECT_EQ(data["cells"][blockRate]["texts"], nlohmann::json::array({"5.00 MB/s", "-"}));
    ASSERT_EQ(data["charts"].size(), 3u);
    EXPECT_EQ(data["charts"][2]["texts"], nlohmann::json::array({"5.00 MB/s", "nezmereno"}));
    EXPECT_GT(data["charts"][2]["bars"][0], 50);
    EXPECT_EQ(data["charts"][2]["bars"][1], -1);
    EXPECT_EQ(data["charts"][2]["order"], nlohmann::json::array({0}));
    // Classes 4 and 0: the CPU chart shows the loop's time, and class 0 has none.
    EXPECT_EQ(data["charts"][0]["id"], "loopSeconds");
    EXPECT_EQ(data["charts"][0]["texts"], nlohmann::json::array({"0.93 s", "nezmereno"}));
    EXPECT_NE(data["charts"][0]["note"].get<std::string>().find("kratsi je rychlejsi"), std::string::npos);
    // One class: the scores. A CPU score below 0 (a damaged file) has no bar
    // either, but shows what it is.
    data = PageData(Html(ReportOf(OneClass(TwoMachines()))));
    EXPECT_EQ(data["charts"][0]["id"], "cpuScore");
    EXPECT_EQ(data["charts"][0]["texts"], nlohmann::json::array({"1\u202F242\u202F750 jednotek", "-7 jednotek"}));
    EXPECT_EQ(data["charts"][0]["bars"][1], -1);
    EXPECT_EQ(data["charts"][0]["note"], "");
}

// Without a width (a file, a pipe) each machine is one line, and a text
// longer than its column's share is cut in the middle: one long description
// does not make every line as wide. CSV and JSON keep the whole text.
TEST(ReportTable, WithoutAWidthALongTextIsCutInTheMiddle)
{
    std::string longest = "Skolni ucebna";
    while (longest.size() < 240) longest += " informatiky";
    longest += ", PC 14";  // what tells the machines apart, at the end
    std::string wide;  // 22 wide characters, 44 cells
    for (int i = 0; i < 11; ++i) wide += "\u4E2D\u6587";
    const std::string forty(40, 'x');
    std::string path = "lab";
    while (path.size() < 60) path += "/podadresar";
    path += "/0V7_482_.0AE";
    std::vector<MachineRecord> machines = {Machine(ResultBytes().Description(longest), "lab/A.RES"),
                                           Machine(ResultBytes().Description(forty), path)};
    Report report = ReportOf(machines);
    report.columns = {"file", "machineDescription", "cpuScore"};
    std::string table = Table(report);
    TableCells cells = ReadTable(table);
    ASSERT_EQ(cells.rows.size(), 2u) << table;
    const struct {
        size_t row;
        std::string description, file;
    } cases[] = {
        {0, "Skolni ucebna inform\u2026 informatiky, PC 14", "lab/A.RES"},
        {1, forty, path.substr(0, 20) + "\u2026" + path.substr(path.size() - 19)},  // 40 cells fit whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cells.rows[c.row][1], c.description) << c.row;
        EXPECT_LE(DisplayWidth(cells.rows[c.row][1]), 40u);
        EXPECT_EQ(cells.rows[c.row][0], c.file) << c.row;
    }
    // Wide characters by the cells they take: 20 and 18, with the "…" 39 of 40.
    const std::string wideCut = "\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u2026"
                                "\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587";
    for (const std::string& line : Lines(table)) EXPECT_LE(DisplayWidth(line), 40u + 2 + 40 + 2 + 20) << line;
    Report wideReport = ReportOf({Machine(ResultBytes().Description("B"), wide)});
    wideReport.columns = report.columns;
    std::string wideTable = Table(wideReport);
    EXPECT_EQ(Lines(wideTable)[3].rfind(wideCut + "  B  ", 0), 0u) << wideTable;
    EXPECT_EQ(ReadCsv(Csv(report))[1][1], longest) << "CSV keeps the whole text";
    EXPECT_EQ(Json(report)[0]["machineDescription"], longest);
}

// The page says what it was made from: its title, when, the files read and
// skipped; an invalid drive is said to be one.
TEST(ReportHtml, SaysWhatItWasMadeFrom)
{
    Report report = ReportOf(TwoMachines());
    report.title = "Ucebna <3> & \"lab\"";
    report.madeTime = 1798898592;
    report.filesRead = 2;
    report.pathsSkipped = 1;
    std::string page = Html(report);
    EXPECT_NE(page.find("<title>Ucebna &lt;3&gt; &amp; &quot;lab&quot;</title>"), std::string::npos) << page.substr(0, 900);
    EXPECT_NE(page.find("<h1>Ucebna &lt;3&gt; &amp; &quot;lab&quot;</h1>"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"made\">Vytvoreno 2027-01-02 14:03 +00:00 z 2 prectenych souboru, preskoceno: 1.</p>"),
              std::string::npos);
    report.title.clear();
    EXPECT_NE(Html(report).find("<h1>Vysledky mereni</h1>"), std::string::npos) << "no title: the viewer's";

    nlohmann::json data = PageData(page);
    int capacity = ColumnOfSortField(Report(), "diskCapacity"), date = ColumnOfSortField(Report(), "fileDate");
    EXPECT_EQ(data["cells"][capacity]["texts"], nlohmann::json::array({"1\u202F015 MB", "neplatny"}));
    EXPECT_EQ(data["cells"][date]["texts"], nlohmann::json::array({"2027-01-02 14:03", "1970-01-01 00:00"}));
    EXPECT_EQ(data["cells"][date]["numbers"], nlohmann::json::array({1798898592, 0})) << "sorted by the time";
}

TEST(ReportHtml, UnmeasuredRatesHaveNoRatio)
{
    MachineRecord reference = Machine(ResultBytes().S32(layout::kCpuScore, 517824), "REF.RES");
    nlohmann::json data = PageData(Html(ReportOf(OneClass(TwoMachines()), &reference)));
    ASSERT_FALSE(data.is_null());
    int blockRate = ColumnOfSortField(Report(), "diskBlockRate"), cpu = ColumnOfSortField(Report(), "cpuScore");
    EXPECT_EQ(data["cells"][blockRate]["texts"], nlohmann::json::array({"5.00 MB/s (1.0x)", "-"}));
    EXPECT_EQ(data["cells"][cpu]["texts"][0], "1\u202F242\u202F750 jednotek (2.4x)");
    EXPECT_EQ(data["charts"][2]["texts"], nlohmann::json::array({"5.00 MB/s (1.0x)", "nezmereno"}));
    EXPECT_EQ(data["reference"], -1) << "the reference file is not among the rows";
    EXPECT_EQ(data["charts"][0]["referenceText"], "Cervena cara 1.0x: referencni stroj (517\u202F824 jednotek).");
    // A reference of another class than the machines': the loop's time, on
    // which its line means something.
    MachineRecord xt = Machine(ResultBytes().U8(layout::kCpuClass, 1).S32(layout::kCpuScore, 5096), "XT.RES");
    data = PageData(Html(ReportOf(OneClass(TwoMachines()), &xt)));
    EXPECT_EQ(data["charts"][0]["id"], "loopSeconds");
    EXPECT_EQ(data["charts"][0]["referenceText"], "Cervena cara 1.0x: referencni stroj (281.22 s).");
}

// ---- hostile bytes ------------------------------------------------------------

// Files whose texts try to act: terminal controls, CSV and JSON breakers,
// markup, and every byte value.
std::vector<MachineRecord> HostileMachines()
{
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += (char)i;
    return {
        Machine(ResultBytes().Description("\x1b[2J\x1b]0;pwned\a\x9b" "31m").Oem("\r\n\"quoted\",\\end\\"), "e/ESC.RES"),
        Machine(ResultBytes().Description("</td></tr><script>alert(1)</script><img src=x onerror=alert(2)>")
                    .Oem("' onmouseover='alert(3)' \"&amp;"),
                "e/MARKUP.RES"),
        Machine(ResultBytes().Description(allBytes.substr(0, 254)).Oem(allBytes.substr(254) + allBytes.substr(0, 253)),
                "e/ALL.RES"),
        Machine(ResultBytes().Description("plain"), "e/\x1b[31m\r\n\",<b>.RES"),
    };
}

TEST(ReportHostileBytes, NoFormatPassesOnAControlCode)
{
    Report report = ReportOf(HostileMachines());
    std::string table = Table(report), csv = Csv(report), json, html;
    WriteJson(report, &json);
    WriteHtml(report, HtmlOptions(), &html);
    EXPECT_EQ(ControlCodeFault(table, false), "");
    EXPECT_EQ(ControlCodeFault(csv, true), "");
    EXPECT_EQ(ControlCodeFault(json, false), "");
    EXPECT_EQ(ControlCodeFault(html, false), "");
    // One line per machine in the table: 4 heading lines at most, the rule, 4 rows.
    EXPECT_EQ(ReadTable(table).rows.size(), 4u);
}

TEST(ReportHostileBytes, CsvAndJsonGiveTheTextsBackWhole)
{
    std::vector<MachineRecord> machines = HostileMachines();
    Report report = ReportOf(machines);
    std::vector<std::vector<std::string>> records = ReadCsv(Csv(report));
    nlohmann::json objects = Json(report);
    ASSERT_EQ(records.size(), machines.size() + 1);
    ASSERT_EQ(objects.size(), machines.size());
    for (size_t i = 0; i < machines.size(); ++i) {
        std::vector<uint8_t> description(machines[i].bytes + 2, machines[i].bytes + 2 + machines[i].bytes[1]);
        std::vector<uint8_t> oem(machines[i].bytes + 529, machines[i].bytes + 529 + machines[i].bytes[528]);
        ASSERT_EQ(records[i + 1].size(), 25u) << "record " << i;
        EXPECT_EQ(records[i + 1][0], SafeText(machines[i].path));
        EXPECT_EQ(records[i + 1][4], Cp437ToUtf8(description));
        EXPECT_EQ(records[i + 1][16], Cp437ToUtf8(oem));
        EXPECT_EQ(objects[i]["machineDescription"], Cp437ToUtf8(description));
        EXPECT_EQ(objects[i]["vesaOemName"], Cp437ToUtf8(oem));
        EXPECT_EQ(objects[i]["file"], SafeText(machines[i].path));
    }
    EXPECT_EQ(records[1][16], "\u266a\u25d9\"quoted\",\\end\\");
}

TEST(ReportHostileBytes, PageHoldsTheirMarkupOnlyAsText)
{
    std::vector<MachineRecord> machines = HostileMachines();
    std::string page = Html(ReportOf(machines));
    EXPECT_EQ(Count(page, "<script"), 2u);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(Count(page, "onmouseover='"), 0u);
    EXPECT_EQ(Count(page, "<b>"), 0u);
    // In the data block no character that could end it or start markup.
    size_t start = page.find("id=\"report-data\">"), end = page.find("</script>", start);
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(page.substr(start + 18, end - start - 18).find_first_of("<>&'"), std::string::npos);
    // The texts come back whole from it.
    nlohmann::json data = PageData(page);
    ASSERT_FALSE(data.is_null());
    ASSERT_EQ(data["count"], 4);
    int description = ColumnOfSortField(Report(), "machineDescription"), oem = ColumnOfSortField(Report(), "vesaOemName");
    for (size_t i = 0; i < machines.size(); ++i) {
        EXPECT_EQ(data["cells"][0]["texts"][i], SafeText(machines[i].path));
        EXPECT_EQ(data["cells"][description]["texts"][i], machines[i].description);
        EXPECT_EQ(data["cells"][oem]["texts"][i], machines[i].oemName);
    }
    EXPECT_EQ(data["cells"][description]["texts"][1], "</td></tr><script>alert(1)</script><img src=x onerror=alert(2)>");
}

std::string Utf8(uint32_t codePoint)
{
    std::string text;
    if (codePoint < 0x80) {
        text += (char)codePoint;
    } else if (codePoint < 0x800) {
        text += (char)(0xC0 | codePoint >> 6);
        text += (char)(0x80 | (codePoint & 0x3F));
    } else {
        text += (char)(0xE0 | codePoint >> 12);
        text += (char)(0x80 | (codePoint >> 6 & 0x3F));
        text += (char)(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// Each format as text, and the text of a machine's field as read back from
// CSV and JSON.
struct Formats {
    std::string table, csv, json, html;
    std::vector<std::vector<std::string>> csvRecords;
    nlohmann::json jsonObjects;
};

Formats AllFormats(const Report& report)
{
    Formats formats;
    formats.table = Table(report);
    formats.csv = Csv(report);
    WriteJson(report, &formats.json);
    formats.html = Html(report);
    formats.csvRecords = ReadCsv(formats.csv);
    formats.jsonObjects = nlohmann::json::parse(formats.json)["machines"];
    return formats;
}

// A file name with a code at either end of each range the safe text maps,
// or just outside one: the C0 codes and DEL become the PC's glyphs of the
// same code, the C1 codes and the marks that reorder text U+FFFD, the codes
// beside them stay. Each format shows the same text for the name, and none
// holds the code itself once it is mapped.
TEST(ReportHostileBytes, FileNamesAtTheEdgesOfEachControlRange)
{
    const std::string kReplaced = "\ufffd";
    const struct {
        uint32_t code;
        std::string shown;
    } cases[] = {
        {0x0000, " "},        {0x0001, "\u263a"}, {0x001F, "\u25bc"}, {0x0020, " "},    // C0
        {0x007E, "~"},        {0x007F, "\u2302"},                                       // DEL
        {0x0080, kReplaced},  {0x009F, kReplaced}, {0x00A0, "\u00a0"},                  // C1
        {0x061B, "\u061b"},   {0x061C, kReplaced}, {0x061D, "\u061d"},                  // Arabic letter mark
        {0x200D, "\u200d"},   {0x200E, kReplaced}, {0x200F, kReplaced}, {0x2010, "\u2010"},  // LRM, RLM
        {0x2029, "\u2029"},   {0x202A, kReplaced}, {0x202E, kReplaced}, {0x202F, "\u202f"},  // embeddings, overrides
        {0x2065, "\u2065"},   {0x2066, kReplaced}, {0x2069, kReplaced}, {0x206A, "\u206a"},  // isolates
    };
    for (const auto& c : cases) {
        char code[16];
        snprintf(code, sizeof code, "U+%04X", (unsigned)c.code);
        const std::string raw = Utf8(c.code);
        const std::string shown = "lab/a" + c.shown + "b.RES";
        Formats out = AllFormats(ReportOf({Machine(ResultBytes(), "lab/a" + raw + "b.RES")}));
        ASSERT_EQ(out.csvRecords.size(), 2u) << code;
        EXPECT_EQ(out.csvRecords[1][0], shown) << code << " in CSV";
        EXPECT_EQ(out.jsonObjects[0]["file"], shown) << code << " in JSON";
        EXPECT_NE(out.table.find(shown), std::string::npos) << code << " in the table\n" << out.table;
        EXPECT_NE(out.html.find(shown), std::string::npos) << code << " on the page";
        for (const std::string* text : {&out.table, &out.csv, &out.json, &out.html}) {
            EXPECT_EQ(ControlCodeFault(*text, text == &out.csv), "") << code;
            if (raw != c.shown) {
                EXPECT_EQ(text->find(raw), std::string::npos) << code << " passed on";
            }
        }
    }
}

// Texts from the file are CP437: a byte at the edge of the C0, DEL and C1
// ranges is the PC's glyph for it in every format (0x00 and 0xFF a blank),
// never a control code.
TEST(ReportHostileBytes, RecordTextBytesAtTheControlRangesEdgesAreTheirGlyphs)
{
    const struct {
        uint8_t byte;
        const char* shown;
    } cases[] = {
        {0x00, " "},      {0x01, "\u263a"}, {0x1F, "\u25bc"}, {0x20, " "},      {0x7E, "~"},
        {0x7F, "\u2302"}, {0x80, "\u00c7"}, {0x9F, "\u0192"}, {0xA0, "\u00e1"}, {0xFF, " "},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("a") + (char)c.byte + "b";
        const std::string shown = std::string("a") + c.shown + "b";
        Formats out = AllFormats(ReportOf({Machine(ResultBytes().Description(text).Oem(text), "lab/P.RES")}));
        ASSERT_EQ(out.csvRecords.size(), 2u) << (int)c.byte;
        ASSERT_EQ(out.csvRecords[1].size(), 25u) << (int)c.byte;
        EXPECT_EQ(out.csvRecords[1][4], shown) << (int)c.byte << " in the CSV description";
        EXPECT_EQ(out.csvRecords[1][16], shown) << (int)c.byte << " in the CSV OEM text";
        EXPECT_EQ(out.jsonObjects[0]["machineDescription"], shown) << (int)c.byte;
        EXPECT_EQ(out.jsonObjects[0]["vesaOemName"], shown) << (int)c.byte;
        EXPECT_NE(out.table.find(shown), std::string::npos) << (int)c.byte << " in the table";
        EXPECT_NE(out.html.find(shown), std::string::npos) << (int)c.byte << " on the page";
        for (const std::string* format : {&out.table, &out.csv, &out.json, &out.html})
            EXPECT_EQ(ControlCodeFault(*format, format == &out.csv), "") << (int)c.byte;
    }
}


}  // namespace
