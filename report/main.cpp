// korvanek-report [volby] CESTA...: the machines of many results files side by side.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include "report/output.h"
#include "report/report.h"

static const char kUsage[] =
    "Pouziti: korvanek-report [volby] CESTA...\n"
    "Porovna stroje ze souboru vysledku (806 B); adresare prohleda i s podadresari.\n"
    "  --format table|csv|json|html  tvar vystupu (vychozi table: tabulka)\n"
    "  -o SOUBOR                     zapsat do souboru misto na standardni vystup\n"
    "  --sort POLE                   radit podle pole (vychozi cpuScore, nejvyssi prvni)\n"
    "  --reverse                     opacne poradi\n"
    "  --reference SOUBOR            vykon a rychlosti disku i jako pomer k tomuto stroji\n"
    "  --width ZNAKU                 sirka tabulky (vychozi: sirka terminalu; 0: radek na stroj)\n"
    "  -h, --help                    tento text\n";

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

int main(int argc, char** argv)
{
    CLI::App app("korvanek-report");
    app.set_help_flag();  // the usage text below is the program's own, in its language
    std::vector<std::string> paths;
    std::string format = "table", output, sortField = "cpuScore", referencePath;
    bool reverse = false, help = false;
    long long width = -1;
    app.add_flag("-h,--help", help);
    app.add_option("--format", format);
    app.add_option("-o,--output", output);
    app.add_option("--sort", sortField);
    app.add_flag("--reverse", reverse);
    app.add_option("--reference", referencePath);
    app.add_option("--width", width);
    app.add_option("paths", paths);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        Complain("chybna volba: " + ParseFault(error));
        fputs(kUsage, stderr);
        return kFailure;
    }
    if (help) return ToStandardOutput(kUsage);
    if (format != "table" && format != "csv" && format != "json" && format != "html") {
        Complain("neznamy tvar vystupu: " + SafeText(format) + " (table, csv, json, html)");
        return kFailure;
    }
    if (app.count("--width") > 0 && (width < 0 || width > 100000)) {
        Complain("chybna sirka tabulky: " + std::to_string(width) + " (0 az 100000)");
        return kFailure;
    }
    if (!IsSortField(sortField)) {
        Complain("nezname pole pro razeni: " + SafeText(sortField) + " (" + SortFieldList() + ")");
        return kFailure;
    }

    Report report;
    if (!referencePath.empty()) {
        std::string reason;
        if (!ReadResultFile(referencePath, &report.reference, &reason)) {
            Complain("--reference " + SafeText(referencePath) + ": " + reason);
            return kFailure;
        }
        report.hasReference = true;
    }

    Inputs inputs = CollectInputs(paths);
    for (const SkippedPath& skipped : inputs.skipped) Complain(skipped.shownPath + ": " + skipped.reason);
    if (inputs.machines.empty()) {
        fputs(kUsage, stderr);
        return kFailure;
    }
    report.machines = std::move(inputs.machines);
    SortMachines(&report.machines, sortField, reverse);
    if (report.hasReference)
        for (const MachineRecord& machine : report.machines) report.ratios.push_back(RatiosOf(machine, report.reference));

    // An output over one of the files read would destroy a measurement.
    struct stat outputInfo;
    if (!output.empty() && stat(output.c_str(), &outputInfo) == 0) {
        auto isOutput = [&](const MachineRecord& record) {
            return record.device == (uint64_t)outputInfo.st_dev && record.inode == (uint64_t)outputInfo.st_ino;
        };
        bool isInput = report.hasReference && isOutput(report.reference);
        for (const MachineRecord& machine : report.machines) isInput = isInput || isOutput(machine);
        if (isInput) {
            Complain(SafeText(output) + ": je jednim ze ctenych souboru vysledku, nelze jej prepsat");
            return kFailure;
        }
    }

    std::string text;
    if (format == "table")
        WriteTable(report, width >= 0 ? (size_t)width : output.empty() ? TerminalWidth() : 0, &text);
    else if (format == "csv")
        WriteCsv(report, &text);
    else if (format == "json")
        WriteJson(report, &text);
    else
        WriteHtml(report, sortField, reverse, &text);

    if (output.empty()) {
        if (ToStandardOutput(text) != 0) return kFailure;
    } else {
        int error = WriteOutputFile(output, text);
        if (error != 0) {
            Complain(SafeText(output) + ": nelze zapsat (" + ErrorCause(error) + ")");
            return kFailure;
        }
    }
    return inputs.skipped.empty() ? 0 : kFailure;
}
