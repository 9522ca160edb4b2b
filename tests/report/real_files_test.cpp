// The report of results files that the real programs saved: a test run of
// the Linux program in its pseudo-terminal and one of KORVANEK.EXE in
// DOSBox, both files in one folder, read by korvanek-report as a user would.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include "tests/host/e2e_helpers.h"
#include "tests/report/report_fixtures.h"
#ifdef KORVANEK_DOS_EXE
#include "tests/dos/dosbox_runner.h"
#endif

namespace {

const size_t kResultBytes = 806;

// The one file of results size a run left, by name.
std::pair<std::string, std::vector<uint8_t>> SavedFile(const std::map<std::string, std::vector<uint8_t>>& files)
{
    std::pair<std::string, std::vector<uint8_t>> saved;
    int count = 0;
    for (const auto& entry : files)
        if (entry.second.size() == kResultBytes) saved = entry, ++count;
    EXPECT_EQ(count, 1) << "results files left by the run";
    return saved;
}

// A score as the table writes it: its thousands apart by a narrow no-break space.
std::string ScoreText(int32_t score)
{
    std::string digits = std::to_string(score);
    for (size_t at = digits.size(); at > (score < 0 ? 4 : 3); at -= 3) digits.insert(at - 3, "\u202F");
    return digits + " jednotek";
}

std::string LineWith(const std::string& text, const std::string& part)
{
    for (const std::string& line : Lines(text))
        if (line.find(part) != std::string::npos) return line;
    return "";
}

int32_t S32At(const std::vector<uint8_t>& file, size_t offset)
{
    return (int32_t)((uint32_t)file[offset] | (uint32_t)file[offset + 1] << 8 | (uint32_t)file[offset + 2] << 16 |
                     (uint32_t)file[offset + 3] << 24);
}

TEST(ReportOfRealFiles, TableOfALinuxAndADosBoxTestRun)
{
    ScratchFolder lab;

    WorkFolder hostFolder;
    HostRunOptions options;
    options.folder = &hostFolder;
    HostRun host = RunScenarioOnHost(
        ScenarioFromText("report host", "arg /t\nkeys Enter\nkeys \"Linux host\" Enter\nexpect-exit 0\n"), options);
    ASSERT_EQ(host.fault, "");
    ASSERT_EQ(host.transcript.exitCode, 0);
    auto hostFile = SavedFile(host.transcript.files);
    ASSERT_EQ(hostFile.second.size(), kResultBytes);
    lab.Write("lab/linux/" + hostFile.first, hostFile.second);
    int machines = 1;

#ifdef KORVANEK_DOS_EXE
    bool withDos = access(KORVANEK_DOS_EXE, R_OK) == 0;
    std::pair<std::string, std::vector<uint8_t>> dosFile;
    if (withDos) {
        Scenario scenario = ScenarioFromText("report dos", "arg /t\nkeys Enter\nkeys \"DOSBox 0.74, S3 Trio64\" Enter\n");
        DosBoxRun dos = RunScenarioInDosBox(scenario, DosBoxSetupFromEnvironment(KORVANEK_DOS_EXE, KORVANEK_FEEDER_COM));
        ASSERT_TRUE(dos.completed) << dos.error;
        ASSERT_EQ(dos.transcript.exitCode, 0);
        dosFile = SavedFile(dos.transcript.files);
        ASSERT_EQ(dosFile.second.size(), kResultBytes);
        lab.Write("lab/dos/" + dosFile.first, dosFile.second);
        ++machines;
    }
#endif

    ReportRun table = RunReport({"lab"}, lab.root);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(table.err, "");
    std::string hostRow = LineWith(table.out, "lab/linux/" + hostFile.first);
    ASSERT_NE(hostRow, "") << table.out;
    // What this Linux machine reports as a PC (as its viewer shows it).
    for (const char* text : {"Linux host", "Pentium 1-4", "80386 a vyssi", "640 kB"})
        EXPECT_NE(hostRow.find(text), std::string::npos) << text << " in " << hostRow;
    EXPECT_NE(hostRow.find(ScoreText(S32At(hostFile.second, 802))), std::string::npos) << hostRow;

#ifdef KORVANEK_DOS_EXE
    if (withDos) {
        std::string dosRow = LineWith(table.out, "lab/dos/" + dosFile.first);
        ASSERT_NE(dosRow, "") << table.out;
        // DOSBox's machine: its XMS, 640 KB, S3 VBE 2.0 with 2 MB, all seventeen modes.
        for (const char* text : {"DOSBox 0.74, S3 Trio64", "Pentium 1-4", "80386 a vyssi", "15\u202F168 kB", "640 kB",
                                 "2\u202F048 kB", "2.0", "S3 Incorporated. Trio64", "17/17", "32.0 KB/s", "5.00 MB/s"})
            EXPECT_NE(dosRow.find(text), std::string::npos) << text << " in " << dosRow;
        EXPECT_NE(dosRow.find(ScoreText(S32At(dosFile.second, 802))), std::string::npos) << dosRow;
    } else {
        ADD_FAILURE() << KORVANEK_DOS_EXE << " is missing: `make dos` builds it (`make test` does too)";
    }
#endif
    // The heading lines, the rule and one row per machine, then a blank line
    // and the summary of all.
    std::vector<std::string> lines = Lines(table.out);
    size_t rule = 0;
    while (rule < lines.size() && lines[rule].rfind("---", 0) != 0) ++rule;
    ASSERT_LT(rule + 1 + machines, lines.size()) << table.out;
    EXPECT_EQ(lines[rule + 1 + machines], "") << table.out;
    EXPECT_EQ(lines[rule + 2 + machines], "Souhrn vsech stroju") << table.out;

    ReportRun json = RunReport({"--format", "json", "lab"}, lab.root);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json parsed = nlohmann::json::parse(json.out)["machines"];
    ASSERT_EQ(parsed.size(), (size_t)machines);
    for (const nlohmann::json& machine : parsed) {
        EXPECT_EQ(machine["selectedCpuClass"], 4);
        EXPECT_EQ(machine["detectedCpuName"], "80386 a vyssi");
        // A score the programs saved always has the loop's ticks behind it.
        EXPECT_TRUE(machine["loopTicks"].is_number_integer() || machine["loopTicks"].is_array()) << machine["file"];
    }
}

}  // namespace
