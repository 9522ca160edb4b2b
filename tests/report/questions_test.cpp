// The questions a technician asks korvanek-report from its command line:
// which machines (--where), which columns, two machines side by side
// (--diff), paths from standard input, the version, and the exit codes that
// tell some paths skipped from nothing readable.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <algorithm>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include "korvanek_version.h"
#include "tests/report/report_fixtures.h"

namespace {

// A lab of five machines: two XTs, a 386, two Pentiums; the 386's disk probe
// measured nothing.
void WriteLab(const ScratchFolder& folder)
{
    folder.Write("lab/xt/PC1.RES", ResultBytes().U8(layout::kCpuClass, 1).U8(layout::kDetectedCpu, 0)
                                       .Description("Ucebna 3, PC 1").S32(layout::kCpuScore, 900)
                                       .S32(layout::kDiskByteRate, 2000).U16(layout::kXmsTotalKb, 0));
    folder.Write("lab/xt/PC2.RES", ResultBytes().U8(layout::kCpuClass, 1).U8(layout::kDetectedCpu, 0)
                                       .Description("Ucebna 3, PC 2").S32(layout::kCpuScore, 1100)
                                       .S32(layout::kDiskByteRate, 2500).U16(layout::kXmsTotalKb, 0));
    folder.Write("lab/386/DX40.RES", ResultBytes().U8(layout::kCpuClass, 2).Description("386DX/40 AMI")
                                         .S32(layout::kCpuScore, 59973).S32(layout::kDiskByteRate, 0)
                                         .S32(layout::kDiskBlockRate, 0).U16(layout::kXmsTotalKb, 3072));
    folder.Write("lab/p5/P133.RES", ResultBytes().Description("P133, 64 MB RAM"));
    folder.Write("lab/p5/P200.RES", ResultBytes().Description("P200 MMX").S32(layout::kCpuScore, 2000000));
}

std::vector<std::string> CsvFiles(const ReportRun& run)
{
    std::vector<std::string> files;
    std::vector<std::string> lines = Lines(run.out);
    for (size_t i = 1; i < lines.size(); ++i) files.push_back(lines[i].substr(0, lines[i].find(',')));
    return files;
}

TEST(ReportWhere, EveryTestMustHold)
{
    ScratchFolder folder;
    WriteLab(folder);
    const struct {
        std::vector<std::string> tests;
        std::vector<std::string> files;  // in cpuScore order
    } cases[] = {
        {{"cpuScore<1000"}, {"lab/xt/PC1.RES"}},
        {{"cpuScore <= 1100", "cpuScore>=1000"}, {"lab/xt/PC2.RES"}},
        {{"cpuScore!=1242750", "cpuScore>1000"}, {"lab/p5/P200.RES", "lab/386/DX40.RES", "lab/xt/PC2.RES"}},
        {{"machineDescription~UCEBNA 3"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},  // whatever the case
        {{"machineDescription!~ucebna"}, {"lab/p5/P200.RES", "lab/p5/P133.RES", "lab/386/DX40.RES"}},
        {{"machineDescription=p200 mmx"}, {"lab/p5/P200.RES"}},                      // the whole text
        {{"selectedCpuClass=2"}, {"lab/386/DX40.RES"}},                               // a code by its number
        {{"selectedCpuClass~pentium"}, {"lab/p5/P200.RES", "lab/p5/P133.RES"}},      // or by its name
        {{"detectedCpu=8086/8088"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},
        {{"folder=lab/p5"}, {"lab/p5/P200.RES", "lab/p5/P133.RES"}},
        {{"file~dx"}, {"lab/386/DX40.RES"}},
        {{"xmsTotalKb=0"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},
        {{"vesaVersion=2.0", "cpuScore<2000"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},  // as the viewer writes it
        {{"vesaModeFlags>=2", "cpuScore>1500000"}, {"lab/p5/P200.RES"}},               // standard modes
        {{"diskByteRate<3000"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},  // not measured meets no comparison
        {{"diskByteRate=-"}, {"lab/386/DX40.RES"}},                      // "-": not measured
        {{"diskBlockRate!=-", "cpuScore<59974"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},
        {{"cpuScore>99999999"}, {}},                                     // no machine: an empty report
        {{"machineDescription=-"}, {}},                                  // a text is never "not measured"
        {{"file!=-", "vesaOemName!=-", "cpuScore<1000"}, {"lab/xt/PC1.RES"}},
        // The loop's time, derived: 900 and 1100 under class 1 are over 20,000 ticks.
        {{"loopTicks>1000"}, {"lab/xt/PC2.RES", "lab/xt/PC1.RES"}},
        {{"loopSeconds<1"}, {"lab/p5/P133.RES"}},
        {{"loopTicks=-"}, {"lab/p5/P200.RES"}},  // 2000000 is no score of class 4
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--format", "csv"};
        for (const std::string& test : c.tests) arguments.insert(arguments.end(), {"--where", test});
        arguments.push_back("lab");
        ReportRun run = RunReport(arguments, folder.root);
        EXPECT_EQ(run.exitCode, 0) << c.tests[0] << ": " << run.err;
        EXPECT_EQ(CsvFiles(run), c.files) << c.tests[0];
    }
}

// Sets a file's modification time (s since 1970 UTC), as a copy that keeps
// the PC's stamp leaves it.
void SetFileTime(const std::string& path, int64_t time)
{
    struct timespec times[2] = {{(time_t)time, 0}, {(time_t)time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The file's date: sorted by, and tested by a day, a minute or a second
// (the span it names); and nothing after = asks for an empty text.
TEST(ReportWhere, FileDatesAndEmptyTexts)
{
    setenv("TZ", "UTC0", 1);  // the dates below are UTC's, for the program run
    ScratchFolder folder;
    const struct {
        const char* path;
        int64_t time;
        const char* description;
        uint8_t cpuClass;
    } files[] = {
        {"lab/OLD.RES", 1798761599, "stary", 4},       // 2026-12-31 23:59:59
        {"lab/NEW.RES", 1798761600, "", 4},            // 2027-01-01 00:00:00
        {"lab/NOON.RES", 1798891380, "poledne", 9},    // 2027-01-02 12:03:00
        {"lab/LATER.RES", 1798891440, "", 1},          // 2027-01-02 12:04:00
    };
    for (const auto& f : files) {
        folder.Write(f.path, ResultBytes().Description(f.description).U8(layout::kCpuClass, f.cpuClass));
        SetFileTime(folder.Path(f.path), f.time);
    }
    const struct {
        std::vector<std::string> tests;
        std::vector<std::string> files;  // newest first
    } cases[] = {
        {{"fileDate>=2027-01-01"}, {"lab/LATER.RES", "lab/NOON.RES", "lab/NEW.RES"}},
        {{"fileDate<2027-01-01"}, {"lab/OLD.RES"}},
        {{"fileDate<=2026-12-31"}, {"lab/OLD.RES"}},                     // the whole day
        {{"fileDate>2027-01-01"}, {"lab/LATER.RES", "lab/NOON.RES"}},    // after the whole day
        {{"fileDate=2027-01-02"}, {"lab/LATER.RES", "lab/NOON.RES"}},    // on the day
        {{"fileDate!=2027-01-02"}, {"lab/NEW.RES", "lab/OLD.RES"}},
        {{"fileDate=2027-01-02 12:03"}, {"lab/NOON.RES"}},               // in the minute
        {{"fileDate>2027-01-02T12:03"}, {"lab/LATER.RES"}},
        {{"fileDate=2026-12-31T23:59:59"}, {"lab/OLD.RES"}},
        {{"fileDate~2026-12"}, {"lab/OLD.RES"}},                         // its ISO 8601 text
        {{"machineDescription="}, {"lab/LATER.RES", "lab/NEW.RES"}},   // no description
        {{"machineDescription!="}, {"lab/NOON.RES", "lab/OLD.RES"}},
        {{"selectedCpuClass="}, {"lab/NOON.RES"}},                       // a code without a name
        {{"vesaOemName="}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--format", "csv", "--sort", "fileDate"};
        for (const std::string& test : c.tests) arguments.insert(arguments.end(), {"--where", test});
        arguments.push_back("lab");
        ReportRun run = RunReport(arguments, folder.root);
        EXPECT_EQ(run.exitCode, 0) << c.tests[0] << ": " << run.err;
        EXPECT_EQ(CsvFiles(run), c.files) << c.tests[0];
    }
    ReportRun oldest = RunReport({"--format", "json", "--sort", "fileDate", "--reverse", "lab"}, folder.root);
    nlohmann::json machines = nlohmann::json::parse(oldest.out)["machines"];
    ASSERT_EQ(machines.size(), 4u);
    EXPECT_EQ(machines[0]["file"], "lab/OLD.RES");
    EXPECT_EQ(machines[0]["fileDate"], "2026-12-31T23:59:59+00:00");
    EXPECT_EQ(machines[3]["fileDate"], "2027-01-02T12:04:00+00:00");
    setenv("TZ", "CET-1", 1);  // the local time of the machine that reads them, with its offset
    ReportRun prague = RunReport({"--format", "json", "--sort", "fileDate", "--reverse", "--where",
                                  "fileDate=2027-01-01", "lab"},
                                 folder.root);
    setenv("TZ", "UTC0", 1);
    nlohmann::json local = nlohmann::json::parse(prague.out)["machines"];
    ASSERT_EQ(local.size(), 2u) << prague.out;  // OLD.RES is 00:59:59 on 2027-01-01 there
    EXPECT_EQ(local[0]["fileDate"], "2027-01-01T00:59:59+01:00");
}

TEST(ReportWhere, RatiosToTheReference)
{
    ScratchFolder folder;
    WriteLab(folder);
    ReportRun run = RunReport({"--format", "csv", "--reference", "lab/p5/P133.RES", "--where", "cpuSpeedRatio<1",
                               "--where", "diskByteRateRatio<0.07", "lab"},
                              folder.root);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // 2000/32768 = 0.061 and 2500/32768 = 0.076; the 386 has no rate and so no ratio.
    EXPECT_EQ(CsvFiles(run), std::vector<std::string>{"lab/xt/PC1.RES"});
    // The XTs' scores are of class 1, the reference's of class 4: no ratio of scores.
    run = RunReport({"--format", "csv", "--reference", "lab/p5/P133.RES", "--where", "cpuScoreRatio=-", "lab"},
                    folder.root);
    EXPECT_EQ(CsvFiles(run), (std::vector<std::string>{"lab/386/DX40.RES", "lab/xt/PC2.RES", "lab/xt/PC1.RES"}));
}

TEST(ReportWhere, ABadExpressionSaysWhatIsWrongAndEndsWith2)
{
    ScratchFolder folder;
    WriteLab(folder);
    const struct {
        const char* expression;
        const char* fault;
    } cases[] = {
        {"cpuScore", "chybi operator (< <= = != >= > ~ !~)"},
        {"speed>3", "nezname pole speed (folder, file, fileDate, selectedCpuClass, "},
        {">3", "chybi pole pred >"},
        {"cpuScore>", "chybi hodnota za >"},
        {"cpuScore=", "chybi hodnota za ="},  // only a text may be empty
        {"fileDate=", "chybi hodnota za ="},  // a date is never empty
        {"machineDescription~", "chybi hodnota za ~"},
        {"fileDate>=2027-13-01", "hodnota 2027-13-01 neni datum (RRRR-MM-DD, RRRR-MM-DD HH:MM)"},
        {"fileDate<yesterday", "hodnota yesterday neni datum"},
        {"fileDate=2027-02-29", "hodnota 2027-02-29 neni datum"},
        {"fileDate=2027-01-02T25:00", "hodnota 2027-01-02T25:00 neni datum"},
        {"cpuScore>fast", "hodnota fast neni cislo"},
        {"cpuScore>>3", "hodnota >3 neni cislo"},
        {"cpuScore~12", "cpuScore je cislo: ~ plati jen pro texty"},
        {"machineDescription<3", "machineDescription je text: < plati jen pro cisla"},
        {"selectedCpuClass<pentium", "hodnota pentium neni cislo"},
        {"cpuScoreRatio<1", "cpuScoreRatio potrebuje --reference"},
        {"diskByteRate<-", "- (nezmereno) plati jen s = a !="},
        {"xmsTotalKb=many", "hodnota many neni cislo"},
    };
    for (const auto& c : cases) {
        ReportRun run = RunReport({"--where", c.expression, "lab"}, folder.root);
        EXPECT_EQ(run.exitCode, 2) << c.expression;
        EXPECT_EQ(run.out, "") << c.expression;
        std::string start = std::string("korvanek-report: chybny vyraz --where ") + c.expression + ": " + c.fault;
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    }
}

TEST(ReportColumnsOption, ChoosesAndOrdersOrSaysWhatIsWrong)
{
    ScratchFolder folder;
    WriteLab(folder);
    ReportRun run = RunReport({"--columns", "cpuScore, file,detectedNpu", "--where", "cpuScore<1000", "--width", "0",
                               "lab"},
                              folder.root);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(" *procesoru  Soubor +typ NPU"))) << run.out;
    EXPECT_EQ(lines[4], "900 jednotek  lab/xt/PC1.RES  8087") << run.out;
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--columns", "file,speed"}, "chybny seznam --columns: neznamy sloupec speed (file, fileDate, selectedCpuClass, "},
        {{"--columns", "file,,cpuScore"}, "chybny seznam --columns: prazdne jmeno sloupce"},
        {{"--columns", "file,cpuScore,file"}, "chybny seznam --columns: sloupec file je zadan vicekrat"},
        {{"--columns", "cpuScoreRatio"}, "chybny seznam --columns: cpuScoreRatio potrebuje --reference"},
        {{"--group-by", "speed"}, "nezname pole pro souhrn: speed (folder, selectedCpuClass, "},
        {{"--csv-separator", ";;", "--format", "csv"}, "chybny oddelovac CSV: ;; (jeden znak"},
        {{"--csv-separator", ";"}, "--csv-separator plati jen pro --format csv"},
        {{"--scale", "log", "--format", "csv"}, "--scale plati jen pro --format html"},
        {{"--csv-raw", "--format", "json"}, "--csv-raw plati jen pro --format csv"},
        {{"--title", "Ucebna 3"}, "--title plati jen pro --format html"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("lab");
        ReportRun bad = RunReport(arguments, folder.root);
        EXPECT_EQ(bad.exitCode, 2) << c.message;
        EXPECT_EQ(bad.err.rfind(std::string("korvanek-report: ") + c.message, 0), 0u) << bad.err;
    }
}

TEST(ReportDiff, TwoMachinesFieldByFieldWithTheRatioOfEachNumber)
{
    ScratchFolder folder;
    WriteLab(folder);
    ReportRun json = RunReport({"--format", "json", "--diff", "lab/xt/PC1.RES", "lab/386/DX40.RES"}, folder.root);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["schemaVersion"], 1);
    EXPECT_EQ(document["diff"]["a"], "lab/xt/PC1.RES");
    EXPECT_EQ(document["diff"]["b"], "lab/386/DX40.RES");
    std::map<std::string, nlohmann::json> fields;
    std::vector<std::string> order;
    for (const nlohmann::json& field : document["diff"]["fields"]) {
        fields[field["field"]] = field;
        order.push_back(field["field"]);
    }
    EXPECT_EQ(order.size(), 21u) << "every field of the layout, then the loop's time and the file's date";
    EXPECT_EQ(order.front(), "selectedCpuClass");
    EXPECT_EQ(order[17], "cpuScore");
    EXPECT_EQ(order[18], "loopTicks");
    EXPECT_EQ(order[19], "loopSeconds");
    EXPECT_EQ(order.back(), "fileDate");
    EXPECT_TRUE(fields["fileDate"]["a"].is_string());
    EXPECT_TRUE(fields["fileDate"]["ratio"].is_null());
    EXPECT_EQ(fields["cpuScore"]["a"], 900);
    EXPECT_EQ(fields["cpuScore"]["b"], 59973);
    EXPECT_TRUE(fields["cpuScore"]["ratio"].is_null()) << "scores of classes 1 and 2";
    EXPECT_EQ(fields["cpuScore"]["ratioNote"], "jina trida");
    // 900 under class 1: 28966 to 28997 ticks; 59973 under class 2: 372 ticks.
    EXPECT_EQ(fields["loopTicks"]["a"], nlohmann::json::array({28966, 28997}));
    EXPECT_EQ(fields["loopTicks"]["b"], 372);
    EXPECT_EQ(fields["loopSeconds"]["b"], 20.432);
    EXPECT_EQ(fields["loopTicks"]["ratio"], 0.0129) << "373 / 28982.5, the times as the score counts them";
    EXPECT_EQ(fields["cpuScore"]["same"], false);
    EXPECT_TRUE(fields["xmsTotalKb"]["ratio"].is_null()) << "A's 0 KB gives no ratio";
    EXPECT_TRUE(fields["diskByteRate"]["b"].is_null()) << "not measured";
    EXPECT_TRUE(fields["diskByteRate"]["ratio"].is_null());
    EXPECT_EQ(fields["baseMemoryKb"]["ratio"], 1.0);
    EXPECT_EQ(fields["baseMemoryKb"]["same"], true);
    EXPECT_TRUE(fields["selectedCpuClass"]["ratio"].is_null()) << "a code has no ratio";
    EXPECT_EQ(fields["machineDescription"]["b"], "386DX/40 AMI");
    EXPECT_EQ(fields["vesaModeFlags"]["a"], nlohmann::json::array({0x101, 0x103}));

    ReportRun table = RunReport({"--diff", "lab/xt/PC1.RES", "lab/386/DX40.RES"}, folder.root);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    std::vector<std::string> lines = Lines(table.out);
    auto line = [&](const std::string& start) {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return std::string();
    };
    EXPECT_NE(line("Pole ").find("A: lab/xt/PC1.RES"), std::string::npos) << table.out;
    std::string cpu = line("Vykon hlavniho procesoru ");
    EXPECT_NE(cpu.find("900 jednotek"), std::string::npos) << table.out;
    EXPECT_NE(cpu.find("59\u202F973 jednotek"), std::string::npos) << table.out;
    EXPECT_NE(cpu.find("jina trida"), std::string::npos) << table.out;
    EXPECT_TRUE(std::regex_search(line("Smycka CPU (tiky) "),
                                  std::regex("  28\u202F966\u2013" "28\u202F997 tiku +372 tiku +0.013x +ruzne$")))
        << table.out;
    EXPECT_TRUE(std::regex_search(line("Prenosova rychlost HDD po bytech "), std::regex("  1.95 KB/s +- +- +ruzne$")))
        << "B not measured, so no ratio: " << table.out;
    EXPECT_TRUE(std::regex_search(line("Velikost pameti XMS "), std::regex("  0 kB +3\u202F072 kB +- +ruzne$"))) << table.out;

    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--diff", "lab/xt/PC1.RES", "lab/xt/PC2.RES", "lab"}, "--diff porovna jen sve dva soubory"},
        {{"--format", "csv", "--diff", "lab/xt/PC1.RES", "lab/xt/PC2.RES"}, "--diff: tvar vystupu jen table nebo json"},
        {{"--diff", "lab/xt/PC1.RES", "nope.res"}, "nope.res: nelze nalezt"},
        {{"--where", "cpuScore>1", "--diff", "lab/xt/PC1.RES", "lab/xt/PC2.RES"},
         "--diff nelze spojit s --where, --group-by, --columns ani --reference"},
        {{"--diff", "lab/xt/PC1.RES"}, "chybna volba: --diff potrebuje 2 hodnoty"},
    };
    for (const auto& c : cases) {
        ReportRun bad = RunReport(c.arguments, folder.root);
        EXPECT_EQ(bad.exitCode, 2) << c.message;
        EXPECT_EQ(bad.err.rfind(std::string("korvanek-report: ") + c.message, 0), 0u) << bad.err;
    }
}

TEST(ReportPathsFromInput, OnePathALine)
{
    ScratchFolder folder;
    WriteLab(folder);
    // As find prints them, with an empty line, a folder and a path that is not there.
    ReportRun run = RunReportWithInput({"--format", "csv", "--sort", "file", "-", "lab/p5/P200.RES"}, folder.root,
                                       "lab/xt/PC1.RES\n\nlab/386\nmissing.res\nlab/xt/PC1.RES\n");
    EXPECT_EQ(run.exitCode, 1) << "a path skipped";
    EXPECT_EQ(run.err, "korvanek-report: missing.res: nelze nalezt\n");
    EXPECT_EQ(CsvFiles(run), (std::vector<std::string>{"lab/386/DX40.RES", "lab/p5/P200.RES", "lab/xt/PC1.RES"}))
        << "a file named twice is one machine";
    ReportRun empty = RunReportWithInput({"-"}, folder.root, "");
    EXPECT_EQ(empty.exitCode, 2) << "nothing readable";
}

// A list written on DOS or Windows ends its lines with CR LF; find -print0
// ends each path with a NUL (-0), and a CR is then part of a name.
TEST(ReportPathsFromInput, CrLfLinesAndNulSeparatedPaths)
{
    using namespace std::string_literals;  // texts with NULs in them
    ScratchFolder folder;
    WriteLab(folder);
    folder.Write("lab/odd\rname.RES", ResultBytes());
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::vector<std::string> files;
    } cases[] = {
        {{"-"}, "lab/xt/PC1.RES\r\nlab/386/DX40.RES\r\n\r\nlab/p5/P200.RES", {"lab/386/DX40.RES", "lab/p5/P200.RES", "lab/xt/PC1.RES"}},
        {{"-"}, "lab/xt/PC1.RES\nlab/xt/PC2.RES\r", {"lab/xt/PC1.RES", "lab/xt/PC2.RES"}},  // a CR at the very end too
        {{"-0", "-"}, "lab/xt/PC1.RES\0lab/odd\rname.RES\0\0lab/xt/PC2.RES"s,
         {"lab/odd\u266Aname.RES", "lab/xt/PC1.RES", "lab/xt/PC2.RES"}},  // the CR shown as its glyph
        {{"--null", "-"}, "lab/p5\0"s, {"lab/p5/P133.RES", "lab/p5/P200.RES"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--format", "csv", "--sort", "file"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ReportRun run = RunReportWithInput(arguments, folder.root, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(CsvFiles(run), c.files);
    }
}

TEST(ReportExitCodes, AllReadSomeSkippedNothingReadable)
{
    ScratchFolder folder;
    WriteLab(folder);
    folder.Write("bad/short.res", std::vector<uint8_t>(100, 0));
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {{"lab"}, 0},
        {{"lab", "missing.res"}, 1},
        {{"lab", "bad/short.res"}, 1},
        {{"missing.res"}, 2},
        {{"bad/short.res"}, 2},
        {{}, 2},
        {{"--where", "cpuScore>99999999", "lab"}, 0},  // all read, none chosen
        {{"--where", "cpuScore>", "lab"}, 2},
    };
    for (const auto& c : cases) {
        ReportRun run = RunReport(c.arguments, folder.root);
        EXPECT_EQ(run.exitCode, c.exitCode) << (c.arguments.empty() ? "" : c.arguments.back()) << ": " << run.err;
    }
}

TEST(ReportVersion, TheProjectsOneVersion)
{
    ReportRun run = RunReport({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("korvanek-report ") + KORVANEK_VERSION + "\n");
    // x.y.z, as CMakeLists.txt sets it.
    int major = -1, minor = -1, patch = -1;
    EXPECT_EQ(sscanf(KORVANEK_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
}

}  // namespace
