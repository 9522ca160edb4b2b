// korvanek-report [volby] CESTA...: the machines of many results files side by side.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <CLI/CLI.hpp>
#include "korvanek_version.h"
#include "report/output.h"
#include "report/report.h"
#include "report/summary.h"

static const char kUsage[] =
    "Pouziti: korvanek-report [volby] CESTA...\n"
    "        korvanek-report [volby] --diff SOUBOR_A SOUBOR_B\n"
    "Porovna stroje ze souboru vysledku (806 B); adresare prohleda i s podadresari,\n"
    "cesta - cte cesty ze standardniho vstupu (jednu na radek, s -0 oddelene znakem NUL).\n"
    "  --format table|csv|json|html|xlsx  tvar vystupu (vychozi table: tabulka)\n"
    "  -o SOUBOR                     zapsat do souboru misto na standardni vystup\n"
    "  --sort POLE                   radit podle pole (vychozi cpuScore, nejvyssi prvni)\n"
    "  --reverse                     opacne poradi\n"
    "  --reference SOUBOR            vykon a rychlosti disku i jako pomer k tomuto stroji\n"
    "  --where VYRAZ                 jen stroje, pro ktere plati (POLE<CISLO, POLE~TEXT, ...)\n"
    "  --group-by POLE               souhrn po skupinach (folder, selectedCpuClass, ...)\n"
    "  --columns POLE,POLE,...       vybrane sloupce v tomto poradi\n"
    "  --diff SOUBOR_A SOUBOR_B      dva stroje pole po poli s pomerem B/A\n"
    "  --csv-separator ZNAK          oddelovac poli CSV (vychozi ,)\n"
    "  --csv-raw                     texty CSV presne, bez ' pred =, +, -, @\n"
    "  -0, --null                    cesty na standardnim vstupu oddelene NUL (find -print0)\n"
    "  --title TEXT                  nadpis stranky (vychozi: jmeno adresare)\n"
    "  --width ZNAKU                 sirka tabulky (vychozi: sirka terminalu; 0: radek na stroj)\n"
    "  --scale linear|log            osa grafu stranky (vychozi: log, lisi-li se hodnoty vic nez 20x)\n"
    "  --version                     verze programu\n"
    "  -h, --help                    tento text\n"
    "Navratovy kod: 0 vse precteno, 1 nektere cesty preskoceny, 2 chyba nebo nic k precteni.\n";

static const int kSkipped = 1;
static const int kFailure = 2;

static void Complain(const std::string& message) { fprintf(stderr, "korvanek-report: %s\n", message.c_str()); }

// What was wrong on the command line, in the program's words: the option
// library's own messages are English.
static std::string ParseFault(const CLI::ParseError& error)
{
    std::string what = error.what();
    bool extras = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
    bool mismatch = dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr;
    bool conversion = dynamic_cast<const CLI::ConversionError*>(&error) != nullptr;
    size_t colon = what.find(": ");
    std::string before = colon == std::string::npos ? what : what.substr(0, colon);
    std::string after = colon == std::string::npos ? "" : what.substr(colon + 2);
    if (extras) return "neznama volba: " + SafeText(after);
    size_t least = what.find("At least ");
    if (mismatch && least != std::string::npos)
        return SafeText(before) + " potrebuje " + std::to_string(atoi(what.c_str() + least + 9)) + " hodnoty";
    if (mismatch && what.find("At Most") != std::string::npos)
        return SafeText(before) + " je zadana vicekrat";
    if (mismatch) return SafeText(before) + " potrebuje hodnotu";
    if (conversion && before == "Could not convert") return "nelze pouzit hodnotu " + SafeText(after);
    if (conversion) return SafeText(before) + ": nelze pouzit hodnotu";
    return SafeText(what);
}

// The table's width: that of the terminal the table goes to, else none (one
// line per machine, for files and programs).
static size_t TerminalWidth()
{
    struct winsize size;
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

// Writes text to standard output; kFailure, with a message, when that fails.
static int ToStandardOutput(const std::string& text)
{
    int error = WriteStandardOutput(text);
    if (error == 0) return 0;
    Complain("standardni vystup nelze zapsat (" + ErrorCause(error) + ")");
    return kFailure;
}

// The command line, checked.
struct Options {
    std::vector<std::string> paths;
    std::string format = "table", output, sortField = "cpuScore", referencePath, groupBy, columnList, separator = ",";
    std::string scale;  // the page's chart axis: "linear", "log" or "" for the values' spread to choose
    std::vector<std::string> whereTexts, diffPaths;
    std::string title;
    bool reverse = false, chosenColumns = false, csvRaw = false, nullSeparated = false;
    long long width = -1;
};

// The path "-" stands for the paths on standard input, one a line (as find
// prints them; a CR before the LF ends the line too, as DOS and Windows write
// them), or each ended by a NUL (find -print0); false when standard input
// cannot be read.
static bool ReadPathsFromInput(std::vector<std::string>* paths, bool nullSeparated)
{
    std::vector<std::string> all;
    bool inputRead = false;
    for (const std::string& path : *paths) {
        if (path != "-") {
            all.push_back(path);
            continue;
        }
        if (inputRead) continue;  // a second "-" finds the input used up
        inputRead = true;
        std::string text;
        char buffer[65536];
        for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                Complain("standardni vstup nelze precist (" + ErrorCause(errno) + ")");
                return false;
            }
            text.append(buffer, (size_t)got);
        }
        char separator = nullSeparated ? '\0' : '\n';
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(separator, start);
            if (end == std::string::npos) end = text.size();
            size_t nameEnd = end;
            if (!nullSeparated && nameEnd > start && text[nameEnd - 1] == '\r') --nameEnd;
            if (nameEnd > start) all.push_back(text.substr(start, nameEnd - start));  // empty lines name nothing
            start = end + 1;
        }
    }
    paths->swap(all);
    return true;
}

// --columns a,b,c: names of IsColumnName, each once.
static bool ParseColumns(const std::string& list, bool hasReference, std::vector<std::string>* columns,
                         std::string* fault)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        if (name.empty()) {
            *fault = "prazdne jmeno sloupce";
            return false;
        }
        if (!IsColumnName(name)) {
            *fault = "neznamy sloupec " + SafeText(name) + " (" + ColumnNameList() + ")";
            return false;
        }
        if (IsRatioColumn(name) && !hasReference) {
            *fault = name + " potrebuje --reference";
            return false;
        }
        if (std::find(columns->begin(), columns->end(), name) != columns->end()) {
            *fault = "sloupec " + name + " je zadan vicekrat";
            return false;
        }
        columns->push_back(name);
        start = end + 1;
    }
    return true;
}

// Whether -o names one of the files read: that would destroy a measurement.
static bool IsOutputOneOf(const std::string& output, const std::vector<const MachineRecord*>& records)
{
    struct stat outputInfo;
    if (output.empty() || stat(output.c_str(), &outputInfo) != 0) return false;
    for (const MachineRecord* record : records)
        if (record->device == (uint64_t)outputInfo.st_dev && record->inode == (uint64_t)outputInfo.st_ino) {
            Complain(SafeText(output) + ": je jednim ze ctenych souboru vysledku, nelze jej prepsat");
            return true;
        }
    return false;
}

static size_t TableWidth(const Options& options)
{
    return options.width >= 0 ? (size_t)options.width : options.output.empty() ? TerminalWidth() : 0;
}

// --diff A B: the two files field by field; 0, or the exit code of a failure.
static int MakeDiff(const Options& options, std::string* text)
{
    if (!options.paths.empty()) {
        Complain("--diff porovna jen sve dva soubory, dalsi cesty nelze pridat");
        return kFailure;
    }
    if (options.format != "table" && options.format != "json") {
        Complain("--diff: tvar vystupu jen table nebo json");
        return kFailure;
    }
    // These choose among many machines; two named ones have nothing to choose.
    if (!options.whereTexts.empty() || !options.groupBy.empty() || options.chosenColumns ||
        !options.referencePath.empty()) {
        Complain("--diff nelze spojit s --where, --group-by, --columns ani --reference");
        return kFailure;
    }
    MachineRecord machines[2];
    for (int i = 0; i < 2; ++i) {
        std::string reason;
        if (!ReadResultFile(options.diffPaths[i], &machines[i], &reason)) {
            Complain(SafeText(options.diffPaths[i]) + ": " + reason);
            return kFailure;
        }
    }
    if (IsOutputOneOf(options.output, {&machines[0], &machines[1]})) return kFailure;
    MachineDiff diff = DiffMachines(machines[0], machines[1]);
    if (options.format == "json")
        WriteJsonDiff(diff, text);
    else
        WriteTableDiff(diff, TableWidth(options), text);
    return 0;
}

// The page's title by default: the names of the folders among the paths
// ("lab"), or none when only files were named.
static std::string FolderTitle(const std::vector<std::string>& paths)
{
    std::string title;
    for (const std::string& path : paths) {
        struct stat info;
        if (path == "-" || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        std::string name = path;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        size_t slash = name.rfind('/');
        if (slash != std::string::npos && name.size() > 1) name.erase(0, slash + 1);
        if (name == "." || name == ".." || name == "/") {
            // The folder's own name, not how it was reached.
            char* real = realpath(path.c_str(), nullptr);
            if (real != nullptr) {
                std::string full = real;
                free(real);
                name = full == "/" ? full : full.substr(full.rfind('/') + 1);
            }
        }
        if (!title.empty()) title += ", ";
        title += SafeText(name);
    }
    return title;
}

// When the report is made: SOURCE_DATE_EPOCH where it is set (a report made
// again from the same files reads the same), else now.
static int64_t MadeTime()
{
    const char* epoch = getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != 0) {
        char* end = nullptr;
        long long seconds = strtoll(epoch, &end, 10);
        if (*end == 0 && seconds >= 0) return seconds;
    }
    return (int64_t)time(nullptr);
}

// The machines of the paths, filtered, sorted and summed up; 0, or the exit
// code of a failure.
static int PrepareReport(const Options& options, Report* reportOut, bool* skippedAny)
{
    Report& report = *reportOut;
    if (!options.referencePath.empty()) {
        std::string reason;
        if (!ReadResultFile(options.referencePath, &report.reference, &reason)) {
            Complain("--reference " + SafeText(options.referencePath) + ": " + reason);
            return kFailure;
        }
        report.hasReference = true;
    }
    std::vector<WhereTest> tests;
    for (const std::string& expression : options.whereTexts) {
        WhereTest test;
        std::string fault;
        if (!ParseWhere(expression, report.hasReference, &test, &fault)) {
            Complain("chybny vyraz --where " + SafeText(expression) + ": " + fault);
            return kFailure;
        }
        tests.push_back(test);
    }
    if (options.chosenColumns) {
        std::string fault;
        if (!ParseColumns(options.columnList, report.hasReference, &report.columns, &fault)) {
            Complain("chybny seznam --columns: " + fault);
            return kFailure;
        }
    }

    std::vector<std::string> paths = options.paths;
    if (!ReadPathsFromInput(&paths, options.nullSeparated)) return kFailure;
    Inputs inputs = CollectInputs(paths);
    for (const SkippedPath& skipped : inputs.skipped) Complain(skipped.shownPath + ": " + skipped.reason);
    *skippedAny = !inputs.skipped.empty();
    if (inputs.machines.empty()) {
        fputs(kUsage, stderr);
        return kFailure;
    }
    report.machines = std::move(inputs.machines);
    report.filesRead = report.machines.size();
    report.pathsSkipped = inputs.skipped.size();
    report.madeTime = MadeTime();
    report.title = options.title.empty() ? FolderTitle(options.paths) : SafeText(options.title);
    std::vector<const MachineRecord*> read;
    if (report.hasReference) read.push_back(&report.reference);
    for (const MachineRecord& machine : report.machines) read.push_back(&machine);
    if (IsOutputOneOf(options.output, read)) return kFailure;

    // Ratios before the tests, which may ask for them; again after sorting.
    auto computeRatios = [&] {
        report.ratios.clear();
        if (report.hasReference)
            for (const MachineRecord& machine : report.machines)
                report.ratios.push_back(RatiosOf(machine, report.reference));
    };
    computeRatios();
    FilterMachines(&report, tests);
    SortMachines(&report.machines, options.sortField, options.reverse);
    computeRatios();
    report.summary = SummarizeMachines(report.machines, options.groupBy);
    return 0;
}

// The report in a text format (not the spreadsheet).
static void WriteReportText(const Report& report, const Options& options, std::string* text)
{
    if (options.format == "table") {
        WriteTable(report, TableWidth(options), text);
    } else if (options.format == "csv") {
        CsvOptions csv;
        csv.separator = options.separator[0];
        csv.raw = options.csvRaw;
        WriteCsv(report, text, csv);
    } else if (options.format == "json") {
        WriteJson(report, text);
    } else {
        HtmlOptions page;
        page.sortField = options.sortField;
        page.reverse = options.reverse;
        page.scale = options.scale == "linear" ? kLinearScale : options.scale == "log" ? kLogScale : kAutoScale;
        WriteHtml(report, page, text);
    }
}

// Writes text to the -o file, or to standard output without one; 0, or
// kFailure with a message.
static int Deliver(const std::string& output, const std::string& text)
{
    if (output.empty()) return ToStandardOutput(text);
    int error = WriteOutputFile(output, text);
    if (error == 0) return 0;
    Complain(SafeText(output) + ": nelze zapsat (" + ErrorCause(error) + ")");
    return kFailure;
}

// The report of the paths, written as it is made (see SpillTo); 0, or the
// exit code of a failure.
static int MakeReport(const Options& options, bool* skippedAny)
{
    Report report;
    int failure = PrepareReport(options, &report, skippedAny);
    if (failure != 0) return failure;
    std::string text;
    if (options.format == "xlsx") {
        // Made whole in a scratch file of its own first: one scratch file at a time.
        std::string fault;
        if (!WriteXlsx(report, &text, &fault)) {
            Complain(fault);
            return kFailure;
        }
        return Deliver(options.output, text);
    }
    OutputFile file;
    if (!options.output.empty()) {
        int error = file.Open(options.output);
        if (error != 0) {
            Complain(SafeText(options.output) + ": nelze zapsat (" + ErrorCause(error) + ")");
            return kFailure;
        }
    }
    text.reserve(kSpillBytes + (kSpillBytes >> 2));
    SpillTo(&text, options.output.empty() ? STDOUT_FILENO : file.Descriptor());
    WriteReportText(report, options, &text);
    int error = EndSpill();
    if (error == 0 && !options.output.empty()) error = file.Finish();
    if (error == 0) return 0;
    if (options.output.empty())
        Complain("standardni vystup nelze zapsat (" + ErrorCause(error) + ")");
    else
        Complain(SafeText(options.output) + ": nelze zapsat (" + ErrorCause(error) + ")");
    return kFailure;
}

int main(int argc, char** argv)
{
    CLI::App app("korvanek-report");
    app.set_help_flag();  // the usage text below is the program's own, in its language
    Options options;
    bool help = false, version = false;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_option("--format", options.format);
    app.add_option("-o,--output", options.output);
    app.add_option("--sort", options.sortField);
    app.add_flag("--reverse", options.reverse);
    app.add_option("--reference", options.referencePath);
    app.add_option("--width", options.width);
    app.add_option("--scale", options.scale);
    app.add_option("--group-by", options.groupBy);
    app.add_option("--where", options.whereTexts)->allow_extra_args(false);  // one expression each
    app.add_option("--columns", options.columnList);
    app.add_option("--diff", options.diffPaths)->expected(2)->allow_extra_args(false);
    app.add_option("--csv-separator", options.separator);
    app.add_flag("--csv-raw", options.csvRaw);
    app.add_flag("-0,--null", options.nullSeparated);
    app.add_option("--title", options.title);
    app.add_option("paths", options.paths);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        Complain("chybna volba: " + ParseFault(error));
        fputs(kUsage, stderr);
        return kFailure;
    }
    if (help) return ToStandardOutput(kUsage);
    if (version) return ToStandardOutput("korvanek-report " KORVANEK_VERSION "\n");
    const std::string& format = options.format;
    const std::string& output = options.output;
    if (format != "table" && format != "csv" && format != "json" && format != "html" && format != "xlsx") {
        Complain("neznamy tvar vystupu: " + SafeText(format) + " (table, csv, json, html, xlsx)");
        return kFailure;
    }
    // A spreadsheet is no text for a terminal.
    if (format == "xlsx" && output.empty() && isatty(STDOUT_FILENO)) {
        Complain("--format xlsx potrebuje -o SOUBOR.xlsx");
        return kFailure;
    }
    const std::string& separator = options.separator;
    if (separator.size() != 1 || separator == "\"" || separator == "\r" || separator == "\n") {
        Complain("chybny oddelovac CSV: " + SafeText(separator) + " (jeden znak, ne uvozovky ani konec radku)");
        return kFailure;
    }
    if (app.count("--csv-separator") > 0 && format != "csv") {
        Complain("--csv-separator plati jen pro --format csv");
        return kFailure;
    }
    if (options.csvRaw && format != "csv") {
        Complain("--csv-raw plati jen pro --format csv");
        return kFailure;
    }
    if (app.count("--title") > 0 && format != "html") {
        Complain("--title plati jen pro --format html");
        return kFailure;
    }
    if (app.count("--width") > 0 && (options.width < 0 || options.width > 100000)) {
        Complain("chybna sirka tabulky: " + std::to_string(options.width) + " (0 az 100000)");
        return kFailure;
    }
    if (app.count("--group-by") > 0 && !IsGroupField(options.groupBy)) {
        Complain("nezname pole pro souhrn: " + SafeText(options.groupBy) + " (" + FieldNameList("folder") + ")");
        return kFailure;
    }
    if (app.count("--scale") > 0 && options.scale != "linear" && options.scale != "log") {
        Complain("neznama osa grafu: " + SafeText(options.scale) + " (linear, log)");
        return kFailure;
    }
    if (app.count("--scale") > 0 && format != "html") {
        Complain("--scale plati jen pro --format html");
        return kFailure;
    }
    if (!IsSortField(options.sortField)) {
        Complain("nezname pole pro razeni: " + SafeText(options.sortField) + " (" +
                 FieldNameList("file, fileDate, loopTicks, loopSeconds") + ")");
        return kFailure;
    }
    options.chosenColumns = app.count("--columns") > 0;

    bool skippedAny = false;
    if (options.diffPaths.empty()) {
        int failure = MakeReport(options, &skippedAny);
        if (failure != 0) return failure;
    } else {
        std::string text;
        int failure = MakeDiff(options, &text);
        if (failure != 0) return failure;
        if (Deliver(output, text) != 0) return kFailure;
    }
    return skippedAny ? kSkipped : 0;
}
