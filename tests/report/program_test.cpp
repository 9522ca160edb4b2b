// build/korvanek-report from its command line: which paths give records,
// one line on standard error per path skipped, the exit codes, the usage
// text, the options, and hostile files in every format.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include "tests/report/report_fixtures.h"

namespace {

std::vector<std::string> ErrLines(const ReportRun& run)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.err.substr(start, end - start));
    return lines;
}

// The "file" of every machine in a JSON report, in order.
std::vector<std::string> JsonFiles(const ReportRun& run)
{
    std::vector<std::string> files;
    nlohmann::json machines = nlohmann::json::parse(run.out, nullptr, false)["machines"];
    EXPECT_TRUE(machines.is_array()) << run.out;
    if (!machines.is_array()) return files;
    for (const nlohmann::json& machine : machines) files.push_back(machine["file"]);
    return files;
}

const char kUsageStart[] = "Pouziti: korvanek-report [volby] CESTA...\n";

TEST(ReportProgram, DirectoriesAreSearchedForResultsFilesOnly)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes().S32(layout::kCpuScore, 300));
    folder.Write("lab/deeper/still/B.RES", ResultBytes().S32(layout::kCpuScore, 200));
    folder.Write("lab/notes.txt", std::vector<uint8_t>{'h', 'i'});      // other sizes are not results files
    folder.Write("lab/big.bin", std::vector<uint8_t>(807, 0));
    folder.Write("lab/Z.RES", ResultBytes().S32(layout::kCpuScore, 100));
    symlink("lab", folder.Path("lab/loop").c_str());                   // not followed: no loop
    symlink("A.RES", folder.Path("lab/same.res").c_str());              // the same file: one machine
    mkfifo(folder.Path("lab/fifo").c_str(), 0644);

    ReportRun run = RunReport({"--format", "json", "lab/"}, folder.root);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(JsonFiles(run), (std::vector<std::string>{"lab/A.RES", "lab/deeper/still/B.RES", "lab/Z.RES"}));
}

// A file of another size whose name has the form the PC gives a results
// file (eight characters, a dot, three) is a damaged one: named, and the
// exit code says so. Other files of other sizes are not results files.
TEST(ReportProgram, AFolderNamesItsDamagedResultsFilesOnly)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes());
    const struct {
        const char* path;
        size_t size;
        bool named;
    } cases[] = {
        {"lab/0V7_482_.0AE", 805, true},
        {"lab/sub/_____82_.0__", 0, true},
        {"lab/S3I.482_.1_7", 1612, true},  // a dot from the maker's text in the first eight
        {"lab/abcdefgh.ijk", 807, true},
        {"lab/A.RES.bak", 805, false},
        {"lab/notes.txt", 2, false},
        {"lab/ABCD-FGH.IJK", 805, false},   // - is never in such a name
        {"lab/ABCDEFGHI.JK", 805, false},   // the dot elsewhere
        {"lab/ABCDEFGH.IJKL", 805, false},  // 8.4
        {"lab/ABCDEFGHIJKL", 805, false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        folder.Write(c.path, std::vector<uint8_t>(c.size, 0));
        if (c.named)
            expected.push_back(std::string("korvanek-report: ") + c.path + ": ma nespravnou velikost (" +
                               std::to_string(c.size) + " B, ne 806 B)");
    }
    ReportRun run = RunReport({"--format", "csv", "lab"}, folder.root);
    EXPECT_EQ(run.exitCode, 1) << "a damaged results file is a skipped path";
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> named = ErrLines(run);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, expected);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
}

// The page's title is --title or the folders' names; it says when it was
// made (SOURCE_DATE_EPOCH where set: made again from the same files, it is
// the same page) and how many files it read and skipped.
TEST(ReportProgram, ThePageSaysWhatItWasMadeFrom)
{
    setenv("TZ", "UTC0", 1);
    setenv("SOURCE_DATE_EPOCH", "1798898592", 1);  // 2027-01-02 14:03:12 UTC
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes());
    folder.Write("lab/B.RES", ResultBytes());
    folder.Write("lab/0V7_482_.0AE", std::vector<uint8_t>(805, 0));
    folder.Write("other/C.RES", ResultBytes());
    const struct {
        std::vector<std::string> arguments;
        std::string folder;
        std::string title;
        std::string made;
    } cases[] = {
        {{"lab"}, ".", "lab", "z 2 prectenych souboru, preskoceno: 1."},
        {{"lab//"}, ".", "lab", "z 2 prectenych souboru, preskoceno: 1."},
        {{"."}, "lab", "lab", "z 2 prectenych souboru, preskoceno: 1."},
        {{"lab", "other"}, ".", "lab, other", "z 3 prectenych souboru, preskoceno: 1."},
        {{"lab/A.RES", "missing.res"}, ".", "Vysledky mereni", "z 1 prectenych souboru, preskoceno: 1."},
        {{"--title", "Ucebna 3 <b>", "lab"}, ".", "Ucebna 3 &lt;b&gt;", "z 2 prectenych souboru, preskoceno: 1."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--format", "html"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ReportRun run = RunReport(arguments, c.folder == "." ? folder.root : folder.Path(c.folder));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.out.find("<title>" + c.title + "</title>"), std::string::npos) << c.title;
        EXPECT_NE(run.out.find("<h1>" + c.title + "</h1>"), std::string::npos) << c.title;
        EXPECT_NE(run.out.find("<p id=\"made\">Vytvoreno 2027-01-02 14:03 +00:00 " + c.made + "</p>"), std::string::npos)
            << c.made;
        EXPECT_EQ(RunReport(arguments, c.folder == "." ? folder.root : folder.Path(c.folder)).out, run.out)
            << "made again, the same page";
    }
    unsetenv("SOURCE_DATE_EPOCH");
    ReportRun now = RunReport({"--format", "html", "lab"}, folder.root);
    EXPECT_EQ(now.out.find("Vytvoreno 2027-01-02 14:03 "), std::string::npos) << "without it, the time it was made";
    EXPECT_NE(now.out.find("<p id=\"made\">Vytvoreno 20"), std::string::npos);
}

TEST(ReportProgram, EachSkippedPathHasOneLineAndExitCode1)
{
    ScratchFolder folder;
    folder.Write("A.RES", ResultBytes());
    folder.Write("empty.res", std::vector<uint8_t>{});
    folder.Write("short.res", std::vector<uint8_t>(805, 0));
    folder.Write("long.res", std::vector<uint8_t>(807, 0));
    symlink("loop2", folder.Path("loop1").c_str());
    symlink("loop1", folder.Path("loop2").c_str());
    mkfifo(folder.Path("fifo").c_str(), 0644);

    ReportRun run = RunReport({"--format", "csv", "missing.res", "empty.res", "A.RES", "short.res", "long.res",
                               "loop1", "fifo"},
                              folder.root);
    EXPECT_EQ(run.exitCode, 1) << "some paths skipped";
    EXPECT_EQ(ErrLines(run), (std::vector<std::string>{
                                 "korvanek-report: missing.res: nelze nalezt",
                                 "korvanek-report: empty.res: ma nespravnou velikost (0 B, ne 806 B)",
                                 "korvanek-report: short.res: ma nespravnou velikost (805 B, ne 806 B)",
                                 "korvanek-report: long.res: ma nespravnou velikost (807 B, ne 806 B)",
                                 "korvanek-report: loop1: nelze otevrit (prilis mnoho symbolickych odkazu)",
                                 "korvanek-report: fifo: neni soubor ani adresar",
                             }));
    // The readable file is still reported.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    EXPECT_NE(run.out.find("\r\nA.RES,"), std::string::npos) << run.out;
}

TEST(ReportProgram, UnreadableFilesAndFoldersAreSkippedWithTheirReason)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes());
    folder.Write("lab/locked/B.RES", ResultBytes());
    folder.Write("lab/C.RES", ResultBytes());
    chmod(folder.Path("lab/C.RES").c_str(), 0);
    chmod(folder.Path("lab/locked").c_str(), 0);
    // As root every file is readable; the report runs as nobody then.
    std::string whyNot = WhyNobodyCannotRunTheReport();
    if (!whyNot.empty()) GTEST_SKIP() << "runs korvanek-report as the user nobody, but " << whyNot;
    ReportRun run = RunReport({"lab"}, folder.root, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ErrLines(run), (std::vector<std::string>{
                                 "korvanek-report: lab/locked: adresar nelze precist (pristup odepren)",
                                 "korvanek-report: lab/C.RES: nelze otevrit (pristup odepren)",
                             }));
    EXPECT_NE(run.out.find("lab/A.RES"), std::string::npos) << run.out;
}

TEST(ReportProgram, NoRecordAtAllGivesTheUsageText)
{
    ScratchFolder folder;
    folder.Write("empty/readme.txt", std::vector<uint8_t>{'x'});
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"empty"}, {"nothing-here"}, {"--format", "csv"}}) {
        ReportRun run = RunReport(arguments, folder.root);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(kUsageStart), std::string::npos) << run.err;
    }
    ReportRun help = RunReport({"--help"}, folder.root);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(kUsageStart, 0), 0u) << help.out;
}

TEST(ReportProgram, BadOptionsAreNamed)
{
    ScratchFolder folder;
    folder.Write("A.RES", ResultBytes());
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--format", "xml", "A.RES"}, "korvanek-report: neznamy tvar vystupu: xml (table, csv, json, html, xlsx)\n"},
        {{"--sort", "speed", "A.RES"},
         "korvanek-report: nezname pole pro razeni: speed (file, fileDate, loopTicks, loopSeconds, selectedCpuClass, "},
        {{"--reference", "nope.res", "A.RES"}, "korvanek-report: --reference nope.res: nelze nalezt\n"},
        {{"--bogus", "A.RES"}, "korvanek-report: chybna volba: neznama volba: --bogus\n"},
        {{"A.RES", "--format"}, "korvanek-report: chybna volba: --format potrebuje hodnotu\n"},
        {{"--format", "csv", "--format", "json", "A.RES"}, "korvanek-report: chybna volba: --format je zadana vicekrat\n"},
        {{"--width", "abc", "A.RES"}, "korvanek-report: chybna volba: nelze pouzit hodnotu --width = abc\n"},
        {{"--\x1b[2J", "A.RES"}, "korvanek-report: chybna volba: neznama volba: --\u2190[2J\n"},
        {{"--width", "-1", "A.RES"}, "korvanek-report: chybna sirka tabulky: -1 (0 az 100000)\n"},
        {{"--scale", "Log", "A.RES"}, "korvanek-report: neznama osa grafu: Log (linear, log)\n"},
        {{"-o", "no/such/dir/out.csv", "A.RES"}, "korvanek-report: no/such/dir/out.csv: nelze zapsat (neexistuje)\n"},
    };
    for (const auto& c : cases) {
        ReportRun run = RunReport(c.arguments, folder.root);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}

TEST(ReportProgram, SortReferenceAndOutputFile)
{
    ScratchFolder folder;
    folder.Write("A.RES", ResultBytes().S32(layout::kCpuScore, 100).S32(layout::kDiskFree, 3000));
    folder.Write("B.RES", ResultBytes().S32(layout::kCpuScore, 300).S32(layout::kDiskFree, 1000));
    folder.Write("C.RES", ResultBytes().S32(layout::kCpuScore, 200).S32(layout::kDiskFree, 2000));
    EXPECT_EQ(JsonFiles(RunReport({"--format", "json", "."}, folder.root)),
              (std::vector<std::string>{"./B.RES", "./C.RES", "./A.RES"}));
    EXPECT_EQ(JsonFiles(RunReport({"--format=json", "--sort", "diskFree", "--reverse", "A.RES", "B.RES", "C.RES"},
                                  folder.root)),
              (std::vector<std::string>{"B.RES", "C.RES", "A.RES"}));

    ReportRun written = RunReport({"--format", "csv", "--reference", "A.RES", "-o", "out.csv", "."}, folder.root);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, "");
    std::string csv = ReportRun().out;
    FILE* file = fopen(folder.Path("out.csv").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    size_t got = fread(buffer, 1, sizeof buffer, file);
    fclose(file);
    csv.assign(buffer, got);
    EXPECT_NE(csv.find(",cpuScoreRatio,diskByteRateRatio,diskBlockRateRatio,cpuSpeedRatio\r\n"), std::string::npos)
        << csv;
    // Low scores leave ranges of ticks (74317 to 74564 for 300): the middles,
    // which the speed compares.
    EXPECT_NE(csv.find(",300,74440.5,4088.677,3,1,1,2.99\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",100,222587,12225.689,1,1,1,1\r\n"), std::string::npos) << csv;

    ReportRun table = RunReport({"--reference", "A.RES", "."}, folder.root);
    EXPECT_NE(table.out.find("300 jednotek (3.0x)"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("200 jednotek (2.0x)"), std::string::npos) << table.out;
}

// Lines of a text, and the widest of them in characters.
size_t WidestLine(const std::string& text)
{
    size_t widest = 0, width = 0;
    for (char c : text) {
        if (c == '\n') widest = std::max(widest, width), width = 0;
        else width += ((uint8_t)c & 0xC0) != 0x80;
    }
    return std::max(widest, width);
}

TEST(ReportProgram, TheTableFitsTheTerminalItGoesTo)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes().Description("Ucebna 3, stroj 1, 486 DX/33, 8 MB RAM"));
    folder.Write("lab/B.RES", ResultBytes().S32(layout::kCpuScore, 22369508));
    ReportRun piped = RunReport({"lab"}, folder.root);
    EXPECT_GT(WidestLine(piped.out), 150u) << "to a file or a program: one line per machine";

    const struct {
        std::vector<std::string> arguments;
        int columns;
        size_t widest;
    } cases[] = {
        {{"lab"}, 80, 80},
        {{"lab"}, 100, 100},
        {{"--width", "60", "lab"}, 80, 60},
        {{"--reference", "lab/A.RES", "lab"}, 80, 80},
    };
    for (const auto& c : cases) {
        ReportRun run = RunReportOnTerminal(c.arguments, folder.root, c.columns);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_LE(WidestLine(run.out), c.widest) << run.out;
        EXPECT_GE(WidestLine(run.out), c.widest - 12) << "bands use the width: " << run.out;
        EXPECT_NE(run.out.find("22\u202F369\u202F508 jednotek"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("  Ucebna 3, stroj 1, 486 DX/33, 8 MB RAM"), std::string::npos)
            << run.out;
    }
    ReportRun whole = RunReportOnTerminal({"--width", "0", "lab"}, folder.root, 80);
    EXPECT_EQ(whole.out, piped.out) << "--width 0: one line per machine on a terminal too";
    ReportRun written = RunReportOnTerminal({"-o", "table.txt", "lab"}, folder.root, 80);
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(ReadWhole(folder.Path("table.txt")), piped.out) << "a file named with -o gets whole lines";
}

TEST(ReportProgram, TheOutputNeverReplacesAFileItReads)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes().S32(layout::kCpuScore, 100));
    folder.Write("lab/B.RES", ResultBytes().S32(layout::kCpuScore, 200));
    folder.Write("REF.RES", ResultBytes().S32(layout::kCpuScore, 50));
    link(folder.Path("lab/B.RES").c_str(), folder.Path("other-name.res").c_str());
    const struct {
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {{"-o", "lab/A.RES", "lab"}, "lab/A.RES"},
        {{"--format", "csv", "-o", "./lab/A.RES", "lab/A.RES"}, "./lab/A.RES"},
        {{"-o", "other-name.res", "lab"}, "other-name.res"},  // the same file by another name
        {{"--reference", "REF.RES", "-o", "REF.RES", "lab"}, "REF.RES"},
    };
    for (const auto& c : cases) {
        ReportRun run = RunReport(c.arguments, folder.root);
        EXPECT_EQ(run.exitCode, 2) << c.output;
        EXPECT_EQ(run.err, std::string("korvanek-report: ") + c.output +
                               ": je jednim ze ctenych souboru vysledku, nelze jej prepsat\n");
        struct stat info;
        ASSERT_EQ(stat(folder.Path(c.output).c_str(), &info), 0);
        EXPECT_EQ(info.st_size, 806) << c.output << " was replaced";
    }
    ReportRun elsewhere = RunReport({"-o", "lab/report.txt", "lab"}, folder.root);
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
}

TEST(ReportProgram, HostileFilesActOnNothingInAnyFormat)
{
    ScratchFolder folder;
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += (char)i;
    folder.Write("h/ESC.RES", ResultBytes().Description("\x1b[2J\x1b]0;x\a\r\n\"<script>alert(1)</script>"));
    folder.Write("h/ALL.RES", ResultBytes().Description(allBytes.substr(1, 254)).Oem(allBytes.substr(0, 255)));
    folder.Write("h/\x1b[31m\n.RES", ResultBytes());
    folder.Write("h/\x1b[32mshort", std::vector<uint8_t>(10, 0));
    for (const char* format : {"table", "csv", "json", "html"}) {
        ReportRun run = RunReport({"--format", format, "h", "h/\x1b[32mshort"}, folder.root);
        EXPECT_EQ(run.exitCode, 1) << format;
        EXPECT_EQ(ControlCodeFault(run.out, std::string(format) == "csv"), "") << format;
        EXPECT_EQ(ControlCodeFault(run.err, false), "") << format;
        EXPECT_EQ(run.err, "korvanek-report: h/\u2190[32mshort: ma nespravnou velikost (10 B, ne 806 B)\n");
        EXPECT_NE(run.out.find("h/\u2190[31m\u25d9.RES"), std::string::npos) << format;
    }
}

}  // namespace

namespace {

// The names in folder that start with prefix.
std::vector<std::string> NamesStartingWith(const ScratchFolder& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::string listing = folder.Path("");
    if (DIR* dir = opendir(listing.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

}  // namespace

// An earlier report is replaced only by a whole new one: it is written beside
// it and renamed into place, so a file that shares its data keeps it and a
// failed write leaves it as it was.
TEST(ReportProgram, OutputFileIsReplacedWholeOrNotAtAll)
{
    ScratchFolder folder;
    folder.Write("lab/A.RES", ResultBytes().S32(layout::kCpuScore, 100));
    folder.Write("lab/B.RES", ResultBytes().S32(layout::kCpuScore, 200));
    folder.Write("report.csv", std::vector<uint8_t>{'o', 'l', 'd'});
    chmod(folder.Path("report.csv").c_str(), 0640);
    ASSERT_EQ(link(folder.Path("report.csv").c_str(), folder.Path("earlier.csv").c_str()), 0);

    ReportRun written = RunReport({"--format", "csv", "-o", "report.csv", "lab"}, folder.root);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(ReadWhole(folder.Path("report.csv")).rfind("file,", 0), 0u);
    EXPECT_EQ(ReadWhole(folder.Path("earlier.csv")), "old") << "the old report was written over in place";
    struct stat info;
    ASSERT_EQ(stat(folder.Path("report.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesStartingWith(folder, "report.csv."), std::vector<std::string>{});

    // A write that fails part-way (a file size limit, as a full disk would).
    ASSERT_EQ(unlink(folder.Path("earlier.csv").c_str()), 0);
    folder.Write("report.csv", std::vector<uint8_t>{'o', 'l', 'd'});
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit small = before;
    small.rlim_cur = 200;
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    ReportRun failed = RunReport({"--format", "csv", "-o", "report.csv", "lab"}, folder.root);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.err.rfind("korvanek-report: report.csv: nelze zapsat", 0), 0u) << failed.err;
    EXPECT_EQ(ReadWhole(folder.Path("report.csv")), "old");
    EXPECT_EQ(NamesStartingWith(folder, "report.csv."), std::vector<std::string>{});
}
