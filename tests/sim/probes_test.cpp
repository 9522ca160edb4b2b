// The stopwatch and the five probes on the simulated PC: their formulas with
// worked numbers, what they read from the BIOS, the XMS driver and DOS, and
// that each writes its own fields of the measurement block and nothing else.
#include <gtest/gtest.h>
#include <numeric>
#include <utility>
#include "probes/cpu.h"
#include "probes/disk_probe.h"
#include "probes/memory_probe.h"
#include "probes/stopwatch.h"
#include "probes/vesa_probe.h"
#include "tests/sim/testrun_helpers.h"

namespace {

const uint8_t kPoison = 0xA5;

// Fills the measurement block so that a write outside a probe's fields shows.
void PoisonMeasurements() { memset(runState.measurements.bytes, kPoison, kMeasurementBlockSize); }

// Every byte of the block outside the given fields (offset, size) is still poison.
void ExpectOnlyFieldsWritten(std::initializer_list<std::pair<uint16_t, uint16_t>> fields)
{
    for (uint16_t offset = 0; offset < kMeasurementBlockSize; ++offset) {
        bool inField = false;
        for (const auto& field : fields) inField |= offset >= field.first && offset < field.first + field.second;
        if (!inField) {
            EXPECT_EQ(runState.measurements.bytes[offset], kPoison) << "block offset " << offset;
        }
    }
}

class ProbeTest : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }
};

// --- Stopwatch ---------------------------------------------------------

TEST_F(ProbeTest, ElapsedTicksIsTheDistanceFromTheStart)
{
    struct Case {
        const char* what;
        bool started;
        uint32_t startTicks;
        uint32_t nowTicks;
        int32_t elapsed;
    } cases[] = {
        {"no tick in between", true, 1000, 1000, 0},
        {"90 ticks", true, 1000, 1090, 90},
        {"across midnight: start minus now", true, 1572000, 500, 1571500},
        {"never started: the count itself", false, 0, 12345, 12345},
    };
    for (const Case& c : cases) {
        runState.stopwatchStart = 0;
        sim.ticks = c.startTicks;
        if (c.started) StartStopwatch();
        sim.ticks = c.nowTicks;
        EXPECT_EQ(ElapsedTicks(), c.elapsed) << c.what;
        EXPECT_EQ(ElapsedTicks(), c.elapsed) << c.what << ": a second reading";
        EXPECT_EQ(runState.stopwatchStart, c.startTicks) << c.what;
    }
}

// --- CPU class and score -----------------------------------------------

TEST_F(ProbeTest, DetectCpuClassTellsTheThreeProcessorsApart)
{
    for (uint8_t cpuClass = 0; cpuClass <= 2; ++cpuClass) {
        ResetSimulatedPc();
        sim.cpuClass = cpuClass;
        sim.flags = 0x0002;
        DetectCpuClass();
        EXPECT_EQ(startupCpuClass, cpuClass);
        // Whatever the user chose, detectedCpu is what the FLAGS test found.
        runState.selectedCpuClass = 4;
        ProbeCpu();
        EXPECT_EQ(MeasurementU8(kDetectedCpuOffset), cpuClass);
    }
}

// The coprocessor class from the FLAGS class and the two questions put to
// the unit, whatever class the user chose in the menu.
TEST_F(ProbeTest, DetectedNpuIsTheCoprocessorBesideTheProcessor)
{
    struct Case {
        const char* what;
        uint8_t cpuClass;
        bool present;
        bool infinitiesEqual;
        uint8_t npu;
    } cases[] = {
        {"8088 alone", 0, false, false, kNoNpu},
        {"8086 with 8087", 0, true, true, kNpu8087},
        // An 8086 board takes only an 8087, however the unit compares.
        {"8086 with a unit that compares affinely", 0, true, false, kNpu8087},
        {"80286 alone", 1, false, false, kNoNpu},
        {"80286 with 80287", 1, true, true, kNpu80287},
        {"80286 with 80387", 1, true, false, kNpu80387},
        {"80386 alone", 2, false, false, kNoNpu},
        {"80386 with 80287", 2, true, true, kNpu80287},
        {"80386 with 80387, 486DX, Pentium", 2, true, false, kNpu80387},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        startupCpuClass = c.cpuClass;
        sim.fpuPresent = c.present;
        sim.fpuComparesInfinitiesEqual = c.infinitiesEqual;  // the sim aborts if asked without a unit
        runState.selectedCpuClass = 4;
        ProbeCpu();
        EXPECT_EQ(MeasurementU8(kDetectedNpuOffset), c.npu) << c.what;
        EXPECT_EQ(MeasurementU8(kDetectedCpuOffset), c.cpuClass) << c.what;
    }
}

TEST_F(ProbeTest, CpuScoreFromTheTicksAroundTheBusyLoop)
{
    struct Case {
        const char* what;
        uint8_t selectedClass;
        uint32_t t0;
        uint32_t t1;
        int32_t score;
    } cases[] = {
        {"class 1, D = 1", 1, 5000, 5000, 26098404},
        {"class 2, D = 1", 2, 5000, 5000, 22370020},
        {"class 3, D = 1", 3, 5000, 5000, 18641465},
        {"class 4, D = 1", 4, 5000, 5000, 22369508},
        {"class 4, D = 4", 4, 1000, 1003, 5592377},
        {"class 1, D = 101", 1, 1000, 1100, 258400},
        {"class 2, D = 18", 2, 1000, 1017, 1242778},
        {"class 4 across midnight", 4, 1573030, 20, 14},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        startupCpuClass = 1;
        runState.selectedCpuClass = c.selectedClass;
        runState.stopwatchStart = 777;
        sim.ticks = c.t0;
        sim.busyLoopTicks = c.t1 - c.t0;  // wraps for the midnight row
        ProbeCpu();
        EXPECT_EQ(MeasurementS32(kCpuScoreOffset), c.score) << c.what;
        EXPECT_EQ(CpuScoreFor(c.selectedClass, c.t0, c.t1), c.score) << c.what;
        EXPECT_EQ(MeasurementU8(kDetectedCpuOffset), 1) << c.what;
        EXPECT_EQ(MeasurementU8(kDetectedNpuOffset), kNpu80387) << c.what << ": the simulated PC's unit";
        EXPECT_EQ(runState.stopwatchStart, 777u) << c.what << ": the stopwatch is not the CPU probe's";
        ExpectOnlyFieldsWritten({{kDetectedCpuOffset, 1}, {kDetectedNpuOffset, 1}, {kCpuScoreOffset, 4}});
    }
}

// --- VESA --------------------------------------------------------------

const uint16_t kOemSegment = 0xC000;
const uint16_t kOemOffset = 0x0100;
const uint32_t kOemLinear = 0xC0100;

void SetControllerInfo(uint16_t version, uint16_t totalBlocks)
{
    sim.vesaPresent = true;
    memcpy(sim.vesaControllerInfo, "VESA", 4);
    StoreU16(sim.vesaControllerInfo + 0x04, version);
    StoreU16(sim.vesaControllerInfo + 0x06, kOemOffset);
    StoreU16(sim.vesaControllerInfo + 0x08, kOemSegment);
    StoreU16(sim.vesaControllerInfo + 0x12, totalBlocks);
}

void ExpectVbeCallsOfOneProbe()
{
    std::map<uint16_t, int> expected = {{0x4F00, 1}, {0x4F01, 256}};
    EXPECT_EQ(sim.vbeCalls, expected) << "one controller call and one per mode 100h-1FFh: 257 calls";
}

TEST_F(ProbeTest, VesaMemoryAndVersionFromTheControllerInformation)
{
    struct Case {
        uint16_t totalBlocks;
        uint16_t version;
        int32_t videoMemoryKb;
    } cases[] = {
        {16, 0x0200, 1024},
        {1024, 0x0102, 65536},
        {65535, 0x0300, 4194240},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        SetControllerInfo(c.version, c.totalBlocks);
        ProbeVesa();
        EXPECT_EQ(MeasurementS32(kVideoMemoryKbOffset), c.videoMemoryKb) << c.totalBlocks << " blocks";
        EXPECT_EQ(MeasurementU16(kVesaVersionOffset), c.version) << "stored unchanged";
        ExpectVbeCallsOfOneProbe();
        ExpectOnlyFieldsWritten({{kVideoMemoryKbOffset, 4}, {kVesaOemNameOffset, 256}, {kVesaVersionOffset, 2}});
    }
}

TEST_F(ProbeTest, VesaOemTextIsTheWhole255BytesAtThePointer)
{
    struct Case {
        const char* what;
        std::string text;  // what lies at the pointer before the filler
        uint8_t length;
    } cases[] = {
        {"three characters", std::string("S3 \0", 4), 3},
        {"first byte zero", std::string("\0S3", 3), 0},
        {"no zero in 255 bytes", std::string(256, 'x'), 255},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        SetControllerInfo(0x0200, 16);
        // Non-zero filler after the text, so that what follows it shows.
        for (uint32_t i = 0; i < 300; ++i) sim.realModeMemory[kOemLinear + i] = (uint8_t)('a' + i % 26);
        memcpy(&sim.realModeMemory[kOemLinear], c.text.data(), c.text.size());
        ProbeVesa();
        const uint8_t* oem = MeasurementField(kVesaOemNameOffset);
        EXPECT_EQ(oem[0], c.length) << c.what;
        EXPECT_EQ(memcmp(oem + 1, &sim.realModeMemory[kOemLinear], 255), 0)
            << c.what << ": positions 1 to 255 are the bytes at segment:offset";
    }
}

// The maker text is read only when the controller call answers 004Fh with
// "VESA" in the block: otherwise the pointer means nothing (a BIOS without
// VBE leaves it zero, and 0000:0000 holds the interrupt vectors), and the
// text is empty, all 256 bytes zero. Memory, version and modes are taken as
// the block and the mode calls give them, whatever the answer.
TEST_F(ProbeTest, OemTextOnlyWhenTheControllerCallAnswersVesa)
{
    struct Case {
        const char* what;
        bool writesBlock;    // the BIOS fills the buffer
        uint16_t ax;         // its answer in AX
        const char* signature;
        uint8_t oemLength;   // 0: empty
    } cases[] = {
        {"no VBE: buffer and AX untouched", false, 0x4F00, "", 0},
        {"VBE answers", true, 0x004F, "VESA", 2},
        {"call failed (AH = 01h)", true, 0x014F, "VESA", 0},
        {"function not supported (AL = 00h)", true, 0x0000, "VESA", 0},
        {"AH = 10h, not done", true, 0x104F, "VESA", 0},
        {"004Fh without the signature", true, 0x004F, "VBE2", 0},
        {"004Fh with a signature in lower case", true, 0x004F, "vesa", 0},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        // Text at the block's pointer and junk at 0000:0000: either shows if read.
        for (int i = 0; i < 300; ++i) sim.realModeMemory[i] = (uint8_t)(i + 1);
        memcpy(&sim.realModeMemory[kOemLinear], "S3\0", 3);
        if (c.writesBlock) {
            SetControllerInfo(0x0102, 16);
            memcpy(sim.vesaControllerInfo, c.signature, 4);
            sim.vesaControllerAx = c.ax;
            sim.vesaModeAttributes[0x101] = 0x1B;
        }
        ProbeVesa();
        const uint8_t* oem = MeasurementField(kVesaOemNameOffset);
        EXPECT_EQ(oem[0], c.oemLength) << c.what;
        if (c.oemLength == 0)
            EXPECT_EQ(std::count(oem, oem + 256, 0), 256) << c.what << ": the whole field is zero";
        else
            EXPECT_EQ(memcmp(oem + 1, "S3", 2), 0) << c.what;
        EXPECT_EQ(MeasurementS32(kVideoMemoryKbOffset), c.writesBlock ? 1024 : 0) << c.what;
        EXPECT_EQ(MeasurementU16(kVesaVersionOffset), c.writesBlock ? 0x0102 : 0) << c.what;
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(runState.vesaModeFlags[i], c.writesBlock && i == 1 ? 1 : 0) << c.what << ", mode " << 0x100 + i;
        ExpectVbeCallsOfOneProbe();
        ExpectOnlyFieldsWritten({{kVideoMemoryKbOffset, 4}, {kVesaOemNameOffset, 256}, {kVesaVersionOffset, 2}});
    }
}

// Each mode call finds the attributes byte cleared, so a mode the BIOS fails
// without writing the buffer is never flagged, whatever came before it.
TEST_F(ProbeTest, VesaModeFlagsAreTheModesTheBiosReportsSupported)
{
    // Supported modes in the three cases: 100h and 101h in a row, then one
    // followed by a gap, and the last mode.
    const std::map<uint16_t, uint8_t> supported = {{0x100, 0x9B}, {0x101, 0x1B}, {0x103, 0xFF}, {0x1FF, 0x01}};
    const std::vector<int> supportedFlags = {0x00, 0x01, 0x03, 0xFF};
    std::vector<int> everyFlag(256);
    std::iota(everyFlag.begin(), everyFlag.end(), 0);
    enum Others { kNotWritten, kWrittenBitClear, kWrittenBitSet };
    struct Case {
        const char* what;
        Others others;   // what the BIOS does for the remaining modes
        int presetFlag;  // a flag already 1, or -1
        std::vector<int> flagged;
    } cases[] = {
        {"others failed without writing the buffer", kNotWritten, -1, supportedFlags},
        {"others written with bit 0 clear (other bits set)", kWrittenBitClear, -1, supportedFlags},
        {"every mode written with bit 0 set", kWrittenBitSet, -1, everyFlag},
        {"a flag is never set back to 0", kNotWritten, 7, {0x00, 0x01, 0x03, 0x07, 0xFF}},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        SetControllerInfo(0x0200, 16);
        if (c.others != kNotWritten)
            for (uint16_t mode = 0x100; mode <= 0x1FF; ++mode)
                sim.vesaModeAttributes[mode] = c.others == kWrittenBitSet ? 0x01 : 0xFE;
        for (const auto& entry : supported) sim.vesaModeAttributes[entry.first] = entry.second;
        if (c.presetFlag >= 0) runState.vesaModeFlags[c.presetFlag] = 1;
        ProbeVesa();
        std::vector<int> flagged;
        for (int i = 0; i < 256; ++i) {
            if (runState.vesaModeFlags[i] == 1) flagged.push_back(i);
            EXPECT_LE(runState.vesaModeFlags[i], 1) << c.what;
        }
        EXPECT_EQ(flagged, c.flagged) << c.what;
        ExpectVbeCallsOfOneProbe();
    }
}

// --- Memory and XMS ----------------------------------------------------

TEST_F(ProbeTest, MemoryProbeReadsTheBiosWordAndTheHeap)
{
    struct Case {
        uint16_t biosKb;
        uint32_t heapBytes;
        uint16_t heapField;
    } cases[] = {
        {640, 32768, 32768},
        {639, 0, 0},
        {512, 0x18000, 0x8000},  // the fields keep the low 16 bits
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        sim.baseMemoryKb = c.biosKb;
        sim.heapBytes = c.heapBytes;
        ProbeMemory();
        EXPECT_EQ(MeasurementU16(kBaseMemoryKbOffset), c.biosKb);
        EXPECT_EQ(MeasurementU16(kHeapFreeOffset), c.heapField) << c.heapBytes;
        EXPECT_EQ(MeasurementU16(kHeapLargestOffset), c.heapField) << c.heapBytes;
        ExpectOnlyFieldsWritten({{kBaseMemoryKbOffset, 2}, {kHeapFreeOffset, 2}, {kHeapLargestOffset, 2}});
    }
}

TEST_F(ProbeTest, XmsProbeAsksTheDriverOnlyWhenTheCheckSays80h)
{
    struct Case {
        const char* what;
        uint8_t installCheck;
        uint16_t driverAx;  // largest free block
        uint16_t driverDx;  // total free
        uint16_t totalKb;
        uint16_t largestKb;
    } cases[] = {
        {"no driver", 0x00, 15360, 31744, 0, 0},
        {"AL other than 80h", 0x81, 15360, 31744, 0, 0},
        {"DX is the total, AX the largest block", 0x80, 15360, 31744, 31744, 15360},
        {"a failed query is stored as it comes", 0x80, 0, 0xFFFF, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        sim.xmsInstallCheck = c.installCheck;
        sim.xmsLargestKb = c.driverAx;
        sim.xmsTotalKb = c.driverDx;
        ProbeXms();
        EXPECT_EQ(MeasurementU16(kXmsTotalKbOffset), c.totalKb) << c.what;
        EXPECT_EQ(MeasurementU16(kXmsLargestKbOffset), c.largestKb) << c.what;
        ExpectOnlyFieldsWritten({{kXmsTotalKbOffset, 2}, {kXmsLargestKbOffset, 2}});
    }
}

// --- Disk --------------------------------------------------------------

TEST_F(ProbeTest, DiskRatesCountEighteenTicksAsASecond)
{
    struct Case {
        int32_t ticks;
        int32_t byteRate;
        int32_t blockRate;
    } cases[] = {
        {0, 32768, 5242880},     {17, 32768, 5242880},  {18, 16384, 2621440}, {35, 16384, 2621440},
        {36, 10922, 1747626},    {100, 5461, 873813},   {1571500, 0, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiskRate(32768, c.ticks), c.byteRate) << c.ticks << " ticks";
        EXPECT_EQ(DiskRate(5242880, c.ticks), c.blockRate) << c.ticks << " ticks";
    }
}

// Advances the clock inside ProbeDisk: a lot while each source is written
// (outside the timed stretch), and the pass's ticks split between the
// target's create (its first step) and the last close (its last step).
struct PassClock {
    uint32_t sourceTicks = 5000;
    uint32_t byteTicks = 0;
    uint32_t blockTicks = 0;
    int creates = 0;
    int closes = 0;
};
PassClock passClock;

void AdvanceClockByPass(FileRequest request)
{
    if (request == FileRequest::kCreate) {
        ++passClock.creates;
        if (passClock.creates == 1 || passClock.creates == 3) sim.ticks += passClock.sourceTicks;
        if (passClock.creates == 2) sim.ticks += passClock.byteTicks / 2;
        if (passClock.creates == 4) sim.ticks += passClock.blockTicks / 2;
    }
    if (request == FileRequest::kClose) {
        ++passClock.closes;
        if (passClock.closes == 3) sim.ticks += passClock.byteTicks - passClock.byteTicks / 2;
        if (passClock.closes == 6) sim.ticks += passClock.blockTicks - passClock.blockTicks / 2;
    }
}

TEST_F(ProbeTest, DiskRatesTimeEachPassFromTargetCreateToTheLastClose)
{
    struct Case {
        const char* what;
        int32_t byteTicks;  // negative: the counter went back, as at midnight
        int32_t blockTicks;
        int32_t byteRate;
        int32_t blockRate;
    } cases[] = {
        {"under 18 ticks", 0, 17, 32768, 5242880},
        {"18 to 35 ticks", 18, 35, 16384, 2621440},
        {"100 ticks", 100, 100, 5461, 873813},
        {"across midnight", -1571500, -1571500, 0, 60},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.ticks = 1600000;
        passClock = PassClock{};
        passClock.byteTicks = (uint32_t)c.byteTicks;
        passClock.blockTicks = (uint32_t)c.blockTicks;
        sim.onFileRequest = AdvanceClockByPass;
        ProbeDisk();
        EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), c.byteRate) << c.what;
        EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), c.blockRate) << c.what;
    }
}

TEST_F(ProbeTest, DiskCapacityAndFreeSpaceAsDosReportsThem)
{
    struct Case {
        int32_t capacity;
        int32_t free;
    } cases[] = {
        {1073725440, 536870912},
        {-1, -1},  // an invalid drive; the copy passes still run
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        sim.driveCapacityBytes = c.capacity;
        sim.driveFreeBytes = c.free;
        ProbeDisk();
        EXPECT_EQ(MeasurementS32(kDiskCapacityOffset), c.capacity);
        EXPECT_EQ(MeasurementS32(kDiskFreeOffset), c.free);
        EXPECT_EQ(sim.readRequestsBySize[1024], 5116);
        ExpectOnlyFieldsWritten({{kDiskCapacityOffset, 16}});
    }
}

TEST_F(ProbeTest, DiskPassesMakeOneRequestPerByteOrBlockAndAnEndTestAfterEach)
{
    std::vector<size_t> sourceSizesAtOpen;
    static std::vector<size_t>* sizes;
    sizes = &sourceSizesAtOpen;
    static size_t targetSizeAtDelete;
    targetSizeAtDelete = 0;
    sim.onFileRequest = [](FileRequest request) {
        if (request == FileRequest::kOpen) sizes->push_back(sim.files["infiled.tmp"].bytes.size());
        if (request == FileRequest::kDelete && sim.files.count("outfiled.tmp"))
            targetSizeAtDelete = sim.files["outfiled.tmp"].bytes.size();
    };
    ProbeDisk();

    EXPECT_EQ(sourceSizesAtOpen, (std::vector<size_t>{33792, 5238784}));
    EXPECT_EQ(targetSizeAtDelete, 5238784u) << "the block pass copied its whole source";
    std::map<uint16_t, int> reads = {{1, 33792}, {1024, 5116}};
    std::map<uint16_t, int> writes = {{1, 33792}, {1024, 33 + 5116 + 5116}};
    EXPECT_EQ(sim.readRequestsBySize, reads);
    EXPECT_EQ(sim.writeRequestsBySize, writes) << "sources of 33 and 5,116 blocks, then the copies";
    // An end test is three seeks: to the current position, to the end, back.
    EXPECT_EQ(sim.requestCounts[FileRequest::kSeek], 3 * (33792 + 5116));
    EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 4);
    EXPECT_EQ(sim.requestCounts[FileRequest::kOpen], 2);
    EXPECT_EQ(sim.requestCounts[FileRequest::kClose], 6);
    EXPECT_EQ(sim.requestCounts[FileRequest::kDelete], 2);
    EXPECT_TRUE(sim.files.empty()) << "no scratch file is left";
    EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), 32768);
    EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), 5242880);
}

TEST_F(ProbeTest, DiskProbeCarriesOnPastFileFaults)
{
    struct Case {
        const char* what;
        void (*setUp)();
        std::map<uint16_t, int> reads;
        std::vector<std::string> filesLeft;
        int32_t byteRate;
        int32_t blockRate;
    } cases[] = {
        {"read-only infiled.tmp: both passes end after one step",
         [] { sim.files["infiled.tmp"] = SimFile{BytesOf("keep"), true}; },
         {},
         {"infiled.tmp"},
         0, 0},
        {"the byte pass's source cannot be created",
         [] { sim.fileFaults = {{FileRequest::kCreate, "infiled.tmp"}}; },
         {{1024, 5116}},
         {},
         0, 5242880},
        {"the byte pass's target cannot be created: the source is still read to its end",
         [] { sim.fileFaults = {{FileRequest::kCreate, "outfiled.tmp"}}; },
         {{1, 33792}, {1024, 5116}},
         {},
         0, 5242880},
        {"the disk fills while the byte pass's target is written",
         [] { sim.spaceLeftBytes = 33792 + 100; },
         {{1, 33792}, {1024, 33}},  // cutting the source frees room for 33 blocks again
         {},
         0, 0},
        {"a read fails: the pass ends after that step",
         [] { sim.fileFaults = {{FileRequest::kRead, "infiled.tmp", 10}}; },
         {{1, 10}, {1024, 5116}},
         {},
         0, 5242880},
        {"the target cannot be deleted",
         [] { sim.fileFaults = {{FileRequest::kDelete, "outfiled.tmp"}}; },
         {{1, 33792}, {1024, 5116}},
         {"outfiled.tmp"},
         32768, 5242880},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        PoisonMeasurements();
        c.setUp();
        ProbeDisk();
        EXPECT_EQ(sim.readRequestsBySize, c.reads) << c.what;
        EXPECT_EQ(FileNames(), c.filesLeft) << c.what;
        // What stays is noted, to be named after the save.
        uint8_t noted = 0;
        for (const std::string& name : c.filesLeft) noted |= name == "infiled.tmp" ? 2 : 4;
        EXPECT_EQ(runState.scratchFilesLeft, noted) << c.what;
        EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), c.byteRate) << c.what;
        EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), c.blockRate) << c.what;
        ExpectOnlyFieldsWritten({{kDiskCapacityOffset, 16}});
    }
    // The read-only source is left as it was.
    ResetSimulatedPc();
    sim.files["infiled.tmp"] = SimFile{BytesOf("keep"), true};
    ProbeDisk();
    EXPECT_EQ(TextOf(sim.files["infiled.tmp"].bytes), "keep");
    EXPECT_TRUE(sim.files["infiled.tmp"].readOnly);
}

// Every step of a pass that can fail, in each pass in turn: that pass's rate
// is 0 (which no pass that copied its source gives), the other pass is
// measured as ever, and both passes still run to their closes.
TEST_F(ProbeTest, APassThatMetAFaultStoresZeroAsItsRate)
{
    // Requests of the byte pass on each file, so that a fault can be put in
    // the block pass: 33 source writes, 33,792 reads of the copy with three
    // seeks of its end test each, 33,792 target writes; one create, open and
    // close of a kind each.
    const int kByteSteps = 33792;
    struct Step {
        const char* what;
        FileRequest request;
        const char* name;
        int byteOccurrence;   // the request's number in the byte pass
        int blockOccurrence;  // and in the block pass, counted from the start
    } steps[] = {
        {"the source's create", FileRequest::kCreate, "infiled.tmp", 1, 2},
        {"a write of the source", FileRequest::kWrite, "infiled.tmp", 5, 33 + 100},
        {"the source's close after writing", FileRequest::kClose, "infiled.tmp", 1, 3},
        {"the target's create", FileRequest::kCreate, "outfiled.tmp", 1, 2},
        {"the source's open", FileRequest::kOpen, "infiled.tmp", 1, 2},
        {"a read of the copy", FileRequest::kRead, "infiled.tmp", 10, kByteSteps + 10},
        {"a read of the copy's last step", FileRequest::kRead, "infiled.tmp", kByteSteps, kByteSteps + 5116},
        {"a write of the copy", FileRequest::kWrite, "outfiled.tmp", 10, kByteSteps + 10},
        {"an end-of-file test", FileRequest::kSeek, "infiled.tmp", 3 * 7 + 2, 3 * kByteSteps + 3 * 7 + 2},
        {"the source's close after the copy", FileRequest::kClose, "infiled.tmp", 2, 4},
        {"the target's close", FileRequest::kClose, "outfiled.tmp", 1, 2},
    };
    for (const Step& step : steps) {
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(std::string(step.what) + (pass == 0 ? " in the byte pass" : " in the block pass"));
            ResetSimulatedPc();
            int occurrence = pass == 0 ? step.byteOccurrence : step.blockOccurrence;
            sim.fileFaults = {{step.request, step.name, occurrence, 29}};  // 29: write fault
            ProbeDisk();
            EXPECT_EQ(sim.fileFaults[0].occurrence, 0) << "the fault was met";
            EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), pass == 0 ? 0 : 32768);
            EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), pass == 1 ? 0 : 5242880);
            EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 4) << "both passes ran";
            EXPECT_EQ(sim.requestCounts[FileRequest::kOpen], 2);
            EXPECT_EQ(sim.requestCounts[FileRequest::kDelete], 2);
        }
    }
}

// Short answers without a failed request: a disk that fills while a source
// or a target is written, and one that takes writes and stores nothing (as
// DOSBox's FAT code can), which only the copy's byte count shows.
TEST_F(ProbeTest, APassOnADiskThatFillsStoresZeroAsItsRate)
{
    // Peak use of each step: 2 x 33,792 in the byte pass; the block pass's
    // source beside the byte pass's copy, then both 5,238,784-byte files.
    struct Case {
        const char* what;
        int64_t spaceLeftBytes;
        bool losesWrites;
        int32_t byteRate;
        int32_t blockRate;
    } cases[] = {
        {"the byte pass's source is short", 20000, false, 0, 0},
        {"the byte pass's source takes writes it does not store", 20000, true, 0, 0},
        {"the block pass's source is short", 3000000, false, 32768, 0},
        {"the block pass's source takes writes it does not store", 3000000, true, 32768, 0},
        {"the block pass's target fills", 6000000, false, 32768, 0},
        {"room for both passes", 5238784 * 2 + 33792, false, 32768, 5242880},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.spaceLeftBytes = c.spaceLeftBytes;
        sim.fullDiskLosesWrites = c.losesWrites;
        ProbeDisk();
        EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), c.byteRate) << c.what;
        EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), c.blockRate) << c.what;
        EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 4) << c.what << ": both passes ran";
        EXPECT_TRUE(sim.files.empty()) << c.what;
    }
}

// A read or write that succeeds but moves fewer bytes than asked, before
// the end of the source: the pass made other requests than it times, so
// its rate is 0 and the other pass is measured as ever.
TEST_F(ProbeTest, ATransferShortOfWhatItAskedStoresZeroForThatPass)
{
    const int kByteSteps = 33792;
    struct Case {
        const char* what;
        FileFault fault;
        int32_t byteRate;
        int32_t blockRate;
    } cases[] = {
        {"a read of the byte pass brings nothing", {FileRequest::kRead, "infiled.tmp", 10, 0, 0}, 0, 5242880},
        {"a read of the block pass brings 1000 bytes", {FileRequest::kRead, "infiled.tmp", kByteSteps + 10, 0, 1000},
         32768, 0},
        {"the block pass's last read brings 1023 bytes",
         {FileRequest::kRead, "infiled.tmp", kByteSteps + 5116, 0, 1023}, 32768, 0},
        {"a write of the byte pass's target stores nothing", {FileRequest::kWrite, "outfiled.tmp", 10, 0, 0}, 0,
         5242880},
        {"a write of the block pass's target stores 1000 bytes",
         {FileRequest::kWrite, "outfiled.tmp", kByteSteps + 10, 0, 1000}, 32768, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        sim.fileFaults = {c.fault};
        ProbeDisk();
        EXPECT_EQ(sim.fileFaults[0].occurrence, 0) << "the fault was met";
        EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), c.byteRate);
        EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), c.blockRate);
        EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 4) << "both passes ran";
        EXPECT_TRUE(sim.files.empty());
    }
}

// The zero comes from the fault, not from the time: a byte pass of 100
// ticks is measured beside a block pass of 100 ticks whose copy failed.
TEST_F(ProbeTest, AFailedPassIsZeroAtAnyTime)
{
    ResetSimulatedPc();
    sim.ticks = 1600000;
    passClock = PassClock{};
    passClock.byteTicks = 100;
    passClock.blockTicks = 100;
    sim.onFileRequest = AdvanceClockByPass;
    sim.fileFaults = {{FileRequest::kWrite, "outfiled.tmp", 33792 + 1}};
    ProbeDisk();
    EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), 5461);
    EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), 0);
}

TEST_F(ProbeTest, DiskFullWhileTheTargetIsWrittenKeepsWhatFitted)
{
    sim.spaceLeftBytes = 33792 + 100;
    static size_t targetSizeAtBlockPass;
    targetSizeAtBlockPass = 0;
    sim.onFileRequest = [](FileRequest request) {
        if (request == FileRequest::kCreate && sim.files.count("outfiled.tmp") && targetSizeAtBlockPass == 0)
            targetSizeAtBlockPass = sim.files["outfiled.tmp"].bytes.size();
    };
    ProbeDisk();
    EXPECT_EQ(targetSizeAtBlockPass, 100u) << "the byte pass's copy holds what fitted when the block pass starts";
    EXPECT_TRUE(sim.files.empty());
}

}  // namespace
