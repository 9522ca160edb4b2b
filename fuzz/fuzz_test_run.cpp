// A whole test run on the simulated PC with fuzzed answers: drive space and
// capacity, disk space for writes, file faults, the processor's FLAGS, the
// clock, memory, XMS and VESA answers, the menu keys and the description
// (typed or redirected), and optionally a second run that finds its results
// file and is answered A or N.
// Properties: the run ends with an allowed exit code, exit code 1 exactly for
// too little free space; a run that reaches its end leaves one results file
// with an 8.3 name of 12 allowed characters, the name its saved measurements
// give at its time of day, exactly 806 bytes equal to runState, no scratch
// file, and measurements within what the answers allow: each disk rate is 0
// exactly when a file fault or a full disk hit its copy pass, and measured
// (1 to its numerator, the numerator on a clock that stands still)
// otherwise. A run that fails to save leaves no partial results file and no
// results.tmp, unless DOS refused to delete it or it holds the only copy of
// the new results (the old file deleted); only a directory that could not be
// committed after the rename leaves the new file, whole, under its name. A
// second run asks only when its measurements give the first run's name
// (faults and a scratch file left by the first run change them); N keeps
// the old file as it was and saves under the first free one of the next
// names (positions 5 and 12 alone differ), and a file of another name is
// left as it was. A saved run names its file on the first row and, below
// it, each scratch file whose delete DOS refused.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <set>
#include <string>
#include <vector>
#include "console/console.h"
#include "fuzz/fuzz_support.h"
#include "results/saving.h"

using fuzz::Check;

namespace {

const int32_t kRequiredFreeBytes = 12582912;

struct Answers {
    bool upperCaseSwitch;
    int32_t driveFreeBytes;
    int32_t driveCapacityBytes;
    int64_t spaceLeftBytes;
    std::vector<FileFault> faults;
    int breakAtFileRequest;
    uint8_t cpuClass;
    uint32_t ticks;
    uint32_t busyLoopTicks;
    uint8_t ticksPerFileRequest;
    uint16_t baseMemoryKb;
    uint32_t heapBytes;
    TimeOfDay timeOfDay;
    bool vesaPresent;
    std::vector<uint8_t> controllerInfo;  // 256 bytes
    std::vector<uint8_t> oemBytes;        // at the OEM pointer
    std::map<uint16_t, uint8_t> modeAttributes;
    uint8_t xmsInstallCheck;
    uint16_t xmsLargestKb;
    uint16_t xmsTotalKb;
    std::vector<uint16_t> menuKeys;       // ends with Enter or Esc
    bool descriptionTyped;
    std::vector<BiosKey> typedKeys;       // without the final Enter
    std::vector<uint8_t> redirectedInput;
    bool secondRun;
    uint16_t overwriteAnswer;             // 'A', 'a', 'N' or 'n'
    std::vector<uint8_t> oldFile;         // what the second run finds
    // Faults the second run meets besides those of both runs: as both runs
    // count their requests from the start, only these can fail the second
    // run's replace after the old file's deletion.
    std::vector<FileFault> secondRunFaults;
    // Commits of the results file ("results.tmp") or of the directory (".")
    // that fail, in both runs.
    std::vector<FileFault> commitFaults;
    bool fpuPresent;
    bool fpuComparesInfinitiesEqual;
    uint16_t vesaControllerAx;            // AX after AX=4F00h, when vesaPresent
};

FileFault ReadFault(FuzzedDataProvider& in)
{
    const char* names[] = {"", "testrwd.tmp", "infiled.tmp", "outfiled.tmp", "results.tmp"};
    FileFault fault;
    fault.request = (FileRequest)in.ConsumeIntegralInRange(0, (int)FileRequest::kRename);
    fault.name = names[in.ConsumeIntegralInRange(0, 4)];
    fault.occurrence = in.ConsumeIntegralInRange(1, 40000);
    fault.status = in.ConsumeIntegralInRange<uint16_t>(1, 255);
    return fault;
}

Answers ReadAnswers(FuzzedDataProvider& in)
{
    Answers a;
    a.upperCaseSwitch = in.ConsumeBool();
    a.driveFreeBytes = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>()
                                        : in.ConsumeIntegralInRange<int32_t>(kRequiredFreeBytes, INT32_MAX);
    a.driveCapacityBytes = in.ConsumeIntegral<int32_t>();
    a.spaceLeftBytes = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 6000000) : 1LL << 40;
    int faultCount = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < faultCount; ++i) a.faults.push_back(ReadFault(in));
    a.breakAtFileRequest = in.ConsumeIntegralInRange(0, 15) == 15 ? in.ConsumeIntegralInRange(1, 250000) : 0;
    a.cpuClass = in.ConsumeIntegral<uint8_t>();
    a.ticks = in.ConsumeIntegral<uint32_t>();
    a.busyLoopTicks = in.ConsumeIntegral<uint32_t>();
    a.ticksPerFileRequest = in.ConsumeIntegralInRange<uint8_t>(0, 3);
    a.baseMemoryKb = in.ConsumeIntegral<uint16_t>();
    a.heapBytes = in.ConsumeIntegral<uint32_t>();
    a.timeOfDay.hours = in.ConsumeIntegral<uint8_t>();
    a.timeOfDay.minutes = in.ConsumeIntegral<uint8_t>();
    a.timeOfDay.seconds = in.ConsumeIntegral<uint8_t>();
    a.timeOfDay.hundredths = in.ConsumeIntegral<uint8_t>();
    a.vesaPresent = in.ConsumeBool();
    a.controllerInfo = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 256));
    a.controllerInfo.resize(256);
    a.oemBytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 300));
    int modeCount = in.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < modeCount; ++i) {
        uint16_t mode = in.ConsumeIntegralInRange<uint16_t>(0x100, 0x1FF);
        a.modeAttributes[mode] = in.ConsumeIntegral<uint8_t>();
    }
    a.xmsInstallCheck = in.ConsumeBool() ? 0x80 : in.ConsumeIntegral<uint8_t>();
    a.xmsLargestKb = in.ConsumeIntegral<uint16_t>();
    a.xmsTotalKb = in.ConsumeIntegral<uint16_t>();

    const uint16_t menuAlphabet[] = {kKeyUp, kKeyDown, 'x', 256 + 0x4B, kKeyUp, kKeyDown};
    int menuMoves = in.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < menuMoves; ++i) a.menuKeys.push_back(menuAlphabet[in.ConsumeIntegralInRange(0, 5)]);
    a.menuKeys.push_back(in.ConsumeIntegralInRange(0, 31) == 31 ? kKeyEscape : kKeyEnter);

    a.descriptionTyped = in.ConsumeBool();
    std::vector<uint8_t> text = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 300));
    if (a.descriptionTyped) {
        for (uint8_t c : text) {
            if (c == 13) continue;  // the line ends with the Enter below
            // E0h: a cursor key, which has no character.
            a.typedKeys.push_back(c == 0xE0 ? BiosKeyFor(256 + 0x4B) : c);
        }
    } else {
        a.redirectedInput = text;
    }
    a.secondRun = in.ConsumeBool();
    const uint16_t answers[] = {'A', 'a', 'N', 'n'};
    a.overwriteAnswer = answers[in.ConsumeIntegralInRange(0, 3)];
    a.oldFile = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 1000));
    // Read last, so that inputs without them keep their meaning.
    int secondRunFaultCount = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < secondRunFaultCount; ++i) a.secondRunFaults.push_back(ReadFault(in));
    // Rare, so that most inputs keep what they meant before this was read.
    int commitFaultChoice = in.ConsumeIntegralInRange(0, 15);
    int commitFaultCount = commitFaultChoice < 14 ? 0 : commitFaultChoice - 13;
    for (int i = 0; i < commitFaultCount; ++i) {
        FileFault fault;
        fault.request = FileRequest::kCommit;
        fault.name = in.ConsumeBool() ? "results.tmp" : ".";
        fault.occurrence = in.ConsumeIntegralInRange(1, 2);
        fault.status = in.ConsumeIntegralInRange<uint16_t>(1, 255);
        a.commitFaults.push_back(fault);
    }
    a.fpuPresent = in.ConsumeBool();
    a.fpuComparesInfinitiesEqual = in.ConsumeBool();
    // Mostly the signature and the success code of a VESA BIOS; inputs that
    // end before these bytes keep the block as it came.
    a.vesaControllerAx = in.ConsumeBool() ? in.ConsumeIntegral<uint16_t>() : 0x004F;
    if (in.ConsumeBool()) memcpy(a.controllerInfo.data(), "VESA", 4);
    return a;
}

// Whether a fault (a file fault met, or a write that the full disk cut
// short) hit each copy pass of the disk probe. The creates of a run come as
// testrwd.tmp, then infiled.tmp and outfiled.tmp for each pass, then
// results.tmp: a pass runs from its source's create to the next pass's,
// the block pass to the first delete after its target's create.
struct PassWatch {
    int creates = 0;
    bool probeDone = false;
    int atStart[2] = {0, 0};
    bool hit[2] = {false, false};
};
PassWatch passWatch;

int FaultsSoFar() { return sim.faultsMet + sim.shortWrites; }

// Called before each request meets its own fault.
void WatchPasses(FileRequest request)
{
    PassWatch& w = passWatch;
    if (request == FileRequest::kCreate) {
        ++w.creates;
        if (w.creates == 2) w.atStart[0] = FaultsSoFar();
        if (w.creates == 4) {
            w.hit[0] = FaultsSoFar() > w.atStart[0];
            w.atStart[1] = FaultsSoFar();
        }
    }
    if (request == FileRequest::kDelete && w.creates >= 5 && !w.probeDone) {
        w.hit[1] = FaultsSoFar() > w.atStart[1];
        w.probeDone = true;
    }
}

uint16_t OemSegment(const Answers& a) { return a.vesaPresent ? LoadU16(&a.controllerInfo[8]) : 0; }
uint16_t OemOffset(const Answers& a) { return a.vesaPresent ? LoadU16(&a.controllerInfo[6]) : 0; }
uint8_t RealModeByte(uint32_t linear) { return sim.realModeMemory[linear % sim.realModeMemory.size()]; }

// The simulated PC as the answers say, with the files given.
void SetUp(const Answers& a, const std::map<std::string, SimFile>& files)
{
    ResetSimulatedPc();
    sim.argument = a.upperCaseSwitch ? "/T" : "/t";
    sim.files = files;
    sim.driveFreeBytes = a.driveFreeBytes;
    sim.driveCapacityBytes = a.driveCapacityBytes;
    sim.spaceLeftBytes = a.spaceLeftBytes;
    sim.fileFaults = a.faults;
    sim.fileFaults.insert(sim.fileFaults.end(), a.commitFaults.begin(), a.commitFaults.end());
    sim.breakAtFileRequest = a.breakAtFileRequest;
    sim.cpuClass = a.cpuClass;
    sim.fpuPresent = a.fpuPresent;
    sim.fpuComparesInfinitiesEqual = a.fpuComparesInfinitiesEqual;
    sim.ticks = a.ticks;
    sim.busyLoopTicks = a.busyLoopTicks;
    uint8_t step = a.ticksPerFileRequest;
    passWatch = PassWatch();
    sim.onFileRequest = [step](FileRequest request) {
        sim.ticks += step;
        WatchPasses(request);
    };
    sim.baseMemoryKb = a.baseMemoryKb;
    sim.heapBytes = a.heapBytes;
    sim.timeOfDay = a.timeOfDay;
    sim.vesaPresent = a.vesaPresent;
    sim.vesaControllerAx = a.vesaControllerAx;
    memcpy(sim.vesaControllerInfo, a.controllerInfo.data(), 256);
    uint32_t oem = (uint32_t)OemSegment(a) * 16 + OemOffset(a);
    for (size_t i = 0; i < a.oemBytes.size(); ++i)
        sim.realModeMemory[(oem + i) % sim.realModeMemory.size()] = a.oemBytes[i];
    sim.vesaModeAttributes = a.modeAttributes;
    sim.xmsInstallCheck = a.xmsInstallCheck;
    sim.xmsLargestKb = a.xmsLargestKb;
    sim.xmsTotalKb = a.xmsTotalKb;

    KeyBurst menu;
    for (uint16_t key : a.menuKeys) menu.keys.push_back(BiosKeyFor(key));
    sim.keyScript.push_back(menu);
    if (a.descriptionTyped) {
        KeyBurst line;
        line.keys = a.typedKeys;
        line.keys.push_back(13);
        sim.keyScript.push_back(line);
    } else {
        sim.stdinIsConsole = false;
        sim.standardInput = a.redirectedInput;
    }
    // The overwrite question's answer, or the key a red message waits for.
    sim.keyScript.push_back(Keys({'x', a.overwriteAnswer}));
    sim.keyScript.push_back(Keys({'x'}));
}

// What the menu keys choose, and whether Esc ends the run there.
int ChosenClass(const Answers& a, bool* escaped)
{
    int chosen = 4;
    *escaped = false;
    for (uint16_t key : a.menuKeys) {
        if (key == kKeyUp) chosen = chosen == 1 ? 4 : chosen - 1;
        if (key == kKeyDown) chosen = chosen == 4 ? 1 : chosen + 1;
        if (key == kKeyEscape) *escaped = true;
    }
    return chosen;
}

// The description as the run reads it; false when Ctrl-C or Ctrl-Break
// ends the run in the middle of a typed line.
bool ExpectedDescription(const Answers& a, std::string* description)
{
    std::string line;
    if (a.descriptionTyped) {
        for (BiosKey key : a.typedKeys) {
            uint8_t c = (uint8_t)key;
            if (c == 0 && key != 0) continue;
            if (c == 3 || key == 0) return false;
            if (c == 8) {
                if (!line.empty()) line.pop_back();
            } else if (line.size() < 254) {
                line += (char)c;
            }
        }
    } else {
        line.assign(a.redirectedInput.begin(), a.redirectedInput.end());
    }
    size_t end = line.find_first_of(std::string("\r\x1a", 2));
    *description = line.substr(0, end).substr(0, 254);
    return true;
}

bool IsScratchName(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = (char)tolower((unsigned char)c);
    return tail == ".tmp";
}

bool DeleteFaultFired()
{
    for (const FileFault& fault : sim.fileFaults)
        if (fault.request == FileRequest::kDelete && fault.occurrence == 0) return true;
    return false;
}

// The results name: 12 characters, 0-9 A-Z a-z and _, with one dot, the
// ninth, before the last three (DOS refuses a name with two).
void CheckResultName(const std::string& name)
{
    bool allowed = name.size() == 12;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = (unsigned char)name[i];
        allowed = allowed && c < 0x80 && (i == 8 ? c == '.' : isdigit(c) || isalpha(c) || c == '_');
    }
    Check(allowed, "the results name follows the 8.3 rules, one dot", name);
}

// The scratch files the run's end must name ("Soubor NAME nelze smazat"):
// those of the disk probe still on the disk, in the probe's order. A delete
// whose fault answered "file not found" (2) left a file the program cannot
// know of: false then, and nothing to expect.
bool ExpectedScratchLines(std::vector<std::string>* lines)
{
    for (const FileFault& fault : sim.fileFaults)
        if (fault.request == FileRequest::kDelete && fault.occurrence == 0 && fault.status == 2) return false;
    for (const char* name : {"infiled.tmp", "outfiled.tmp"})
        if (sim.files.count(name) != 0) lines->push_back(std::string("Soubor ") + name + " nelze smazat");
    return true;
}

void CheckMeasurements(const Answers& a)
{
    std::string detail;
    uint8_t expectedCpu = a.cpuClass == 0 ? 0 : a.cpuClass == 1 ? 1 : 2;
    Check(MeasurementU8(kDetectedCpuOffset) == expectedCpu, "the detected processor follows the FLAGS test");
    // None; beside an 8086/8088 only an 8087; else 80287 or 80387 by how the
    // unit compares the infinities.
    uint8_t expectedNpu = !a.fpuPresent ? 3 : expectedCpu == 0 ? 0 : a.fpuComparesInfinitiesEqual ? 1 : 2;
    Check(MeasurementU8(kDetectedNpuOffset) == expectedNpu, "the detected coprocessor is the one the PC has");
    bool xms = a.xmsInstallCheck == 0x80;
    Check(MeasurementU16(kXmsTotalKbOffset) == (xms ? a.xmsTotalKb : 0), "XMS total as the driver answers");
    Check(MeasurementU16(kXmsLargestKbOffset) == (xms ? a.xmsLargestKb : 0), "XMS block as the driver answers");
    Check(MeasurementU16(kBaseMemoryKbOffset) == a.baseMemoryKb, "base memory as the BIOS answers");
    Check(MeasurementU16(kHeapFreeOffset) == (uint16_t)a.heapBytes, "heap free as the heap answers");
    Check(MeasurementU16(kHeapLargestOffset) == (uint16_t)a.heapBytes, "heap block as the heap answers");
    Check(MeasurementS32(kDiskCapacityOffset) == a.driveCapacityBytes, "capacity as DOS answers");
    Check(MeasurementS32(kDiskFreeOffset) == a.driveFreeBytes, "free space as DOS answers");

    // Measured or 0: 0 exactly for a pass that a fault hit. A pass takes at
    // most some 510,000 ticks here (3 a request), so a measured byte rate
    // is at least 1.
    Check(passWatch.probeDone, "the disk probe ran to its deletes");
    const int32_t numerators[2] = {32768, 5242880};
    const int32_t rates[2] = {MeasurementS32(kDiskByteRateOffset), MeasurementS32(kDiskBlockRateOffset)};
    for (int pass = 0; pass < 2; ++pass) {
        std::string detail = (pass == 0 ? "byte rate " : "block rate ") + std::to_string(rates[pass]);
        if (passWatch.hit[pass]) {
            Check(rates[pass] == 0, "a pass that a fault hit stores 0", detail);
            continue;
        }
        Check(rates[pass] >= 1 && rates[pass] <= numerators[pass], "a pass that no fault hit is measured", detail);
        if (a.ticksPerFileRequest == 0)
            Check(rates[pass] == numerators[pass], "a clock that stands still gives the highest rate", detail);
    }
    const int32_t kLargestScore = 0x1C00240F / 18;
    int32_t score = MeasurementS32(kCpuScoreOffset);
    Check(score >= 0 && score <= kLargestScore, "the CPU score is within its scale", std::to_string(score));
    if (a.busyLoopTicks == 0) Check(score > 0, "a loop within one tick scores");

    // VESA: what the controller information block and the OEM string say.
    const uint8_t* info = a.vesaPresent ? a.controllerInfo.data() : nullptr;
    int32_t videoKb = info ? LoadU16(info + 0x12) * 64 : 0;
    Check(MeasurementS32(kVideoMemoryKbOffset) == videoKb, "video memory from the controller block");
    Check(MeasurementU16(kVesaVersionOffset) == (info ? LoadU16(info + 4) : 0), "VESA version from the block");
    const uint8_t* oem = MeasurementField(kVesaOemNameOffset);
    uint8_t length = 0;
    while (length < 255 && oem[1 + length] != 0) ++length;
    Check(oem[0] == length, "the OEM length is up to the first zero byte", std::to_string(oem[0]));
    bool vesaAnswered = a.vesaPresent && a.vesaControllerAx == 0x004F && memcmp(info, "VESA", 4) == 0;
    if (vesaAnswered) {
        uint32_t at = (uint32_t)OemSegment(a) * 16 + OemOffset(a);
        for (int i = 0; i < 255; ++i)
            Check(oem[1 + i] == RealModeByte(at + i), "the OEM bytes are the memory's at the block's pointer",
                  std::to_string(i));
    } else {
        for (int i = 0; i < 256; ++i)
            Check(oem[i] == 0, "without a VESA answer the OEM text is empty and zero", std::to_string(i));
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t flag = runState.vesaModeFlags[i];
        Check(flag == 0 || flag == 1, "a mode flag is 0 or 1");
        auto mode = a.modeAttributes.find((uint16_t)(0x100 + i));
        if (a.vesaPresent && mode != a.modeAttributes.end())
            Check(flag == (mode->second & 1), "a mode's flag follows its supported bit", std::to_string(0x100 + i));
    }
}

// Blank in light grey but for "Vysledky ulozeny do souboru NAME" on the
// first row and the scratch files' lines below it, the cursor at the start
// of the row after them. Without a known list of scratch lines, the rows
// below the first are not looked at.
bool IsSavedNameScreen(const Snapshot& screen, const std::string& name)
{
    std::vector<std::string> lines = {"Vysledky ulozeny do souboru " + name};
    bool known = ExpectedScratchLines(&lines);
    for (int cell = 0; cell < kScreenBytes / 2; ++cell) {
        size_t row = cell / kScreenColumns, column = cell % kScreenColumns;
        if (!known && row > 0) break;
        uint8_t expected = row < lines.size() && column < lines[row].size() ? (uint8_t)lines[row][column] : ' ';
        if (screen.cells[cell * 2] != expected || screen.cells[cell * 2 + 1] != 7) return false;
    }
    return screen.cursorColumn == 0 && (!known || screen.cursorRow == (int)lines.size());
}

// The files of the directory that the run added.
std::vector<std::string> NewFiles(const std::map<std::string, SimFile>& before)
{
    std::vector<std::string> added;
    for (const auto& entry : sim.files)
        if (before.find(entry.first) == before.end()) added.push_back(entry.first);
    return added;
}

// One run from the files given; returns the results name it saved, or "".
std::string RunOnce(const Answers& a, const std::map<std::string, SimFile>& files, const std::string& oldName,
                    const std::vector<uint8_t>& oldMeasurements)
{
    SetUp(a, files);
    RunSimulated();
    int exit = sim.exitCode;
    Check(exit == 0 || exit == 1 || exit == 2 || exit == 255, "an allowed exit code", std::to_string(exit));
    Check((exit == 1) == (a.driveFreeBytes < kRequiredFreeBytes), "exit code 1 exactly for too little free space");
    if (exit == 1) {
        Check(sim.files.size() == files.size() && NewFiles(files).empty(), "too little space: nothing is written");
        return "";
    }
    if (exit == 255) return "";  // Ctrl-C leaves the files as they are

    bool escaped = false;
    int chosen = ChosenClass(a, &escaped);
    std::string description;
    bool lineEnds = ExpectedDescription(a, &description);
    bool deleteFailed = DeleteFaultFired();
    std::vector<std::string> added = NewFiles(files);
    // A scratch file whose deletion DOS refused stays; nothing else may.
    if (deleteFailed) {
        std::vector<std::string> kept;
        for (const std::string& file : added)
            if (!IsScratchName(file)) kept.push_back(file);
        added = kept;
    }
    if (exit == 2) {
        // The write check may leave its scratch file; no results file stays,
        // but for the whole new one that a failed directory commit leaves.
        bool directoryNotCommitted = false;
        for (const FileFault& fault : sim.fileFaults)
            directoryNotCommitted |= fault.request == FileRequest::kCommit && fault.name == "." && fault.occurrence == 0;
        for (const std::string& name : added) {
            if (directoryNotCommitted && !IsScratchName(name)) {
                Check(sim.files[name].bytes == fuzz::SectionsOfState(),
                      "a save whose directory commit failed leaves the new file whole", name);
                continue;
            }
            Check(IsScratchName(name), "a failed save leaves no partial results file", name);
        }
        // results.tmp goes, unless DOS refused to delete it or it holds the
        // only copy of the new results.
        bool oldGone = !oldName.empty() && sim.files.count(oldName) == 0;
        Check(sim.files.count("results.tmp") == 0 || deleteFailed || oldGone, "a failed save removes results.tmp");
        // The old file stays whole; only a rename refused after its deletion
        // leaves the new results, whole, as results.tmp instead (and a
        // directory commit that failed after the rename, under its name).
        if (!oldName.empty() && !directoryNotCommitted) {
            if (sim.files.count(oldName) != 0)
                Check(sim.files[oldName].bytes == files.at(oldName).bytes, "a failed save keeps the old file whole");
            else
                Check(sim.files.count("results.tmp") != 0 && sim.files["results.tmp"].bytes == fuzz::SectionsOfState(),
                      "an old file deleted by a failed save has its successor whole in results.tmp");
        }
        return "";
    }
    // Exit code 0: Esc in the menu, N to the question, or a saved file.
    Check(!escaped || added.empty(), "Esc in the menu writes nothing");
    if (escaped) {
        Check(fuzz::IsBlankMode3(sim.finalScreen), "Esc in the menu ends on a blank screen");
        return "";
    }
    Check(lineEnds, "Ctrl-C in the description ends with 255");
    Check(runState.selectedCpuClass == chosen, "the class the menu keys chose", std::to_string(runState.selectedCpuClass));
    std::string kept((const char*)runState.machineDescription.chars, runState.machineDescription.length);
    Check(kept == description, "the description as typed or redirected");
    CheckMeasurements(a);
    // A scratch file stays only where DOS refused its delete, and is named.
    for (const std::string& name : added)
        Check(!IsScratchName(name), "no scratch file is left after a run that ends well", name);
    Check(sim.files.count("results.tmp") == 0, "a run that ends well leaves no results.tmp, whatever DOS refused");

    char name[13];
    uint32_t seed = randomSeed;
    BuildResultName(name);  // the same seed from the same clock: the name its measurements give
    randomSeed = seed;
    CheckResultName(name);
    if (!oldName.empty() && memcmp(runState.measurements.bytes, oldMeasurements.data(), kMeasurementBlockSize) == 0)
        Check(oldName == name, "the same measurements at the same time give the same name");
    if (!oldName.empty() && oldName == name) {
        if (a.overwriteAnswer == 'N' || a.overwriteAnswer == 'n') {
            Check(sim.files[name].bytes == files.at(name).bytes, "N keeps the old file as it was");
            // and saves the new results under a name no file had: the same
            // name but for positions 5 and 12, from the generator's next values.
            Check(added.size() == 1, "N saves the results under one new name", std::to_string(added.size()));
            if (added.size() != 1) return name;
            std::string other = added[0];
            CheckResultName(other);
            Check(other.size() == 12 && other.substr(0, 4) == std::string(name).substr(0, 4) &&
                      other.substr(5, 6) == std::string(name).substr(5, 6),
                  "N's name differs from the asked one at positions 5 and 12 only", other);
            Check(sim.files[other].bytes == fuzz::SectionsOfState(), "N's file is 806 bytes equal to runState");
            Check(IsSavedNameScreen(sim.finalScreen, other), "N ends naming the file it wrote");
            return name;
        }
    } else {
        std::string list;
        for (const std::string& file : added) list += " '" + file + "'";
        Check(added.size() == 1 && added[0] == name, "a run leaves exactly its results file",
              "new files:" + list + ", results name '" + name + "'");
        if (!oldName.empty())
            Check(sim.files.count(oldName) == 1 && sim.files[oldName].bytes == files.at(oldName).bytes,
                  "a second run of another name leaves the first file as it was");
    }
    Check(sim.files[name].bytes == fuzz::SectionsOfState(), "the results file is 806 bytes equal to runState",
          fuzz::FirstDifference(sim.files[name].bytes, fuzz::SectionsOfState()));
    Check(IsSavedNameScreen(sim.finalScreen, name), "a saved run ends naming its file alone on a blank screen");
    return name;
}

// With FUZZ_OUTCOME set in the environment, each run prints how it ended
// (for choosing seeds).
void ReportOutcome(const char* run, const std::string& name)
{
    static const bool report = getenv("FUZZ_OUTCOME") != nullptr;
    if (!report) return;
    std::string files;
    for (const auto& entry : sim.files) files += " " + entry.first;
    fprintf(stderr, "%s run: exit code %d, %zu key waits, saved '%s', files:%s\n", run, sim.exitCode,
            sim.transcript.size(), name.c_str(), files.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Answers a = ReadAnswers(in);
    std::map<std::string, SimFile> none;
    std::string name = RunOnce(a, none, "", {});
    ReportOutcome("first", name);
    if (name.empty() || !a.secondRun) return 0;
    std::vector<uint8_t> measurements(runState.measurements.bytes, runState.measurements.bytes + kMeasurementBlockSize);
    // The same PC again finds a file of that name: the question, then A or N.
    std::map<std::string, SimFile> files = sim.files;
    files[name].bytes = a.oldFile;
    // A failed open is no file to the existence test: the second run meets
    // every fault but those, so that it finds the file and asks.
    std::vector<FileFault> faults;
    for (const FileFault& fault : a.faults)
        if (fault.request != FileRequest::kOpen) faults.push_back(fault);
    faults.insert(faults.end(), a.secondRunFaults.begin(), a.secondRunFaults.end());
    a.faults = faults;
    ReportOutcome("second", RunOnce(a, files, name, measurements));
    return 0;
}
