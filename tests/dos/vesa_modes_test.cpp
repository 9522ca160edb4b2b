// The VESA mode flags of a test run in DOSBox are the modes DOSBox's video
// BIOS supports, on each video card DOSBox emulates. MODELIST.COM measures
// that list from the BIOS in a run of its own on the same machine type; the
// expected tables below say what DOSBox 0.74 reports, so that a list that
// goes wrong on both sides (or a machine type DOSBox ignored) shows too.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <set>
#include <sstream>
#include "state/run_state.h"
#include "tests/dos/dosbox_runner.h"

namespace {

const char kProgramPath[] = KORVANEK_DOS_EXE;
const char kTestRun[] = "arg /t\nkeys Enter\nkeys \"VESA modes\" Enter\n";

struct ModeRange {
    uint16_t first, last;
};

struct MachineCase {
    const char* machine;             // DOSBox's machine type
    uint16_t vesaVersion;            // 0: no VBE
    std::vector<ModeRange> supported;
    const char* oemNameStart;        // "": no maker text, its 256 bytes zero
};

// DOSBox's S3 BIOS with VBE 2.0, with and without the linear frame buffer.
const std::vector<ModeRange> kS3Modes = {{0x100, 0x107}, {0x10D, 0x117}, {0x150, 0x153}, {0x160, 0x162},
                                         {0x165, 0x165}, {0x170, 0x172}, {0x175, 0x175}, {0x190, 0x192}};

const char kS3Oem[] = "S3 Incorporated. Trio64";

void PrintTo(const MachineCase& c, std::ostream* out)
{
    *out << "machine=" << c.machine;
}

std::vector<int> ModeList(const std::vector<ModeRange>& ranges)
{
    std::vector<int> modes;
    for (const ModeRange& range : ranges)
        for (int mode = range.first; mode <= range.last; ++mode) modes.push_back(mode);
    return modes;
}

// The mode numbers whose byte is 1 in a 256-byte flag table.
std::vector<int> FlaggedModes(const uint8_t* flags)
{
    std::vector<int> modes;
    for (int i = 0; i < 256; ++i)
        if (flags[i] == 1) modes.push_back(0x100 + i);
    return modes;
}

std::string Hex(const std::vector<int>& modes)
{
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (int mode : modes) text << mode << "h ";
    return text.str();
}

// The files a run left in the current directory, by upper-case name.
std::map<std::string, std::vector<uint8_t>> FilesOf(const DosBoxRun& run)
{
    return DosFileNames(run.transcript.files);
}

class DosVesaModes : public testing::TestWithParam<MachineCase> {};

TEST_P(DosVesaModes, FlagsExactlyTheModesTheBiosSupports)
{
    const MachineCase& c = GetParam();

    DosBoxSetup listerSetup = DosBoxSetupFromEnvironment(KORVANEK_MODELIST_COM, KORVANEK_FEEDER_COM);
    listerSetup.machine = c.machine;
    DosBoxRun lister = RunScenarioInDosBox(Scenario{}, listerSetup);
    ASSERT_TRUE(lister.completed) << lister.error;
    ASSERT_EQ(lister.transcript.exitCode, 0) << "MODELIST.COM could not write its list";
    std::map<std::string, std::vector<uint8_t>> listed = FilesOf(lister);
    ASSERT_EQ(listed["MODES.BIN"].size(), 256u);
    std::vector<int> biosModes = FlaggedModes(listed["MODES.BIN"].data());
    EXPECT_EQ(Hex(biosModes), Hex(ModeList(c.supported))) << "the modes DOSBox's BIOS reports";

    if (access(kProgramPath, R_OK) != 0)
        GTEST_SKIP() << kProgramPath << " is missing: `make dos` builds it (`make test` does too)";
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kProgramPath, KORVANEK_FEEDER_COM);
    setup.machine = c.machine;
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(kTestRun, KORVANEK_SCENARIO_DIR, &scenario, &error)) << error;
    DosBoxRun run = RunScenarioInDosBox(scenario, setup);
    ASSERT_TRUE(run.completed) << run.error;
    ASSERT_EQ(run.transcript.exitCode, 0) << RenderTranscript(run.transcript);
    std::map<std::string, std::vector<uint8_t>> files = FilesOf(run);
    ASSERT_EQ(files.size(), 1u) << "one results file";
    const std::vector<uint8_t>& file = files.begin()->second;
    ASSERT_EQ(file.size(), 806u) << files.begin()->first;
    const uint8_t* m = file.data() + 512;
    EXPECT_EQ(LoadU16(m + kVesaVersionOffset), c.vesaVersion) << "the machine type DOSBox emulated";
    EXPECT_EQ(Hex(FlaggedModes(file.data() + 256)), Hex(biosModes)) << "vesaModeFlags of " << files.begin()->first;
    for (int i = 0; i < 256; ++i) EXPECT_LE(file[256 + i], 1) << "flag byte " << i;
    const uint8_t* oem = m + kVesaOemNameOffset;
    std::string oemText(oem + 1, oem + 1 + oem[0]);
    if (*c.oemNameStart == 0) {
        // Without VBE there is no pointer to read: not the interrupt vectors.
        EXPECT_EQ(std::count(oem, oem + 256, 0), 256) << "maker text '" << oemText << "'";
    } else {
        EXPECT_EQ(oemText.rfind(c.oemNameStart, 0), 0u) << oemText;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, DosVesaModes,
                         testing::Values(MachineCase{"svga_s3", 0x0200, kS3Modes, kS3Oem},
                                         MachineCase{"vesa_nolfb", 0x0200, kS3Modes, kS3Oem},
                                         MachineCase{"vesa_oldvbe", 0x0102, {{0x100, 0x107}, {0x10D, 0x117}}, kS3Oem},
                                         MachineCase{"svga_et4000", 0x0000, {}, ""}),
                         [](const testing::TestParamInfo<MachineCase>& info) {
                             return std::string(info.param.machine);
                         });

}  // namespace
