// The results file: its byte layout, the writer, the loader and the
// loader's two failure messages.
#include <gtest/gtest.h>
#include "console/console.h"
#include "results/result_file.h"
#include "screen_support.h"
#include "testrun_helpers.h"

using namespace screen_support;

namespace {

class ResultFile : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }
};

// Every byte of runState, including the members the file leaves out.
uint8_t* StateBytes() { return (uint8_t*)&runState; }

void Poison(uint8_t seed)
{
    for (size_t i = 0; i < sizeof runState; ++i) StateBytes()[i] = (uint8_t)(i * 37 + seed);
}

// Loads through RunSimulatedOperation, so that a load that fails comes back
// with its exit code instead of waiting for a key nobody types.
Text loadName;

void LoadNamed(const std::string& name)
{
    loadName = MakeText(name);
    RunSimulatedOperation([] { LoadResultFile(Ref(loadName)); });
    EXPECT_EQ(sim.exitCode, kReturned) << "the load of " << name << " succeeds";
}

TEST_F(ResultFile, WriteThenLoadRestoresEveryByteOfTheFourSections)
{
    Poison(11);
    std::vector<uint8_t> written = SectionsOfState();
    WriteResultFile("ROUND.RES", false);
    ASSERT_EQ(sim.files.count("ROUND.RES"), 1u);
    EXPECT_EQ(sim.files["ROUND.RES"].bytes, written) << "the file is the four sections, nothing else";

    Poison(200);
    RunState before = runState;
    LoadNamed("ROUND.RES");
    EXPECT_EQ(SectionsOfState(), written);

    // Everything else, the description's 255th character position included,
    // is as it was before the load.
    RunState expected = before;
    expected.selectedCpuClass = runState.selectedCpuClass;
    memcpy(&expected.machineDescription, &runState.machineDescription, 255);
    memcpy(expected.vesaModeFlags, runState.vesaModeFlags, 256);
    memcpy(expected.measurements.bytes, runState.measurements.bytes, 294);
    EXPECT_EQ(memcmp(&runState, &expected, sizeof runState), 0);
    EXPECT_EQ(runState.machineDescription.chars[254], before.machineDescription.chars[254]);
    EXPECT_EQ(runState.runMode, before.runMode);
    EXPECT_EQ(runState.textAttribute, before.textAttribute);
}

TEST_F(ResultFile, DescriptionOf254CharactersSurvivesWhole)
{
    std::string description;
    for (int i = 0; i < 254; ++i) description += (char)(33 + i % 90);
    runState.machineDescription = MakeText(description);
    WriteResultFile("LONG.RES", false);
    const std::vector<uint8_t>& file = sim.files["LONG.RES"].bytes;
    ASSERT_EQ(file.size(), 806u);
    EXPECT_EQ(file[1], 254);
    EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 256), description);

    runState = RunState{};
    LoadNamed("LONG.RES");
    EXPECT_EQ(runState.machineDescription.length, 254);
    EXPECT_EQ(std::string((const char*)runState.machineDescription.chars, 254), description);
}

// The 255th character position has no place in the file: it stays zero.
TEST_F(ResultFile, LengthByte255LoadsAs255CharactersEndingInZero)
{
    std::string stored(254, 'x');
    sim.files["FULL.RES"].bytes = ResultImage().Str(offsets::kDescription, stored, 255).bytes;
    LoadNamed("FULL.RES");
    EXPECT_EQ(runState.machineDescription.length, 255);
    EXPECT_EQ(std::string((const char*)runState.machineDescription.chars, 254), stored);
    EXPECT_EQ(runState.machineDescription.chars[254], 0);
}

// Each field at its documented file offset, little-endian, and nothing
// written anywhere else.
TEST_F(ResultFile, FieldsLandAtTheirFileOffsets)
{
    struct Case {
        const char* field;
        int width;  // 1, 2 or 4 bytes; 0 for a section set as bytes
        uint16_t blockOffset;
        uint32_t value;
        int fileOffset;
    } cases[] = {
        {"detectedCpu", 1, kDetectedCpuOffset, 0x82, 512},
        {"detectedNpu", 1, kDetectedNpuOffset, 0x91, 513},
        {"xmsTotalKb", 2, kXmsTotalKbOffset, 0xA1B2, 514},
        {"xmsLargestKb", 2, kXmsLargestKbOffset, 0xC3D4, 516},
        {"baseMemoryKb", 2, kBaseMemoryKbOffset, 0x0280, 518},
        {"heapFree", 2, kHeapFreeOffset, 0xFEDC, 520},
        {"heapLargest", 2, kHeapLargestOffset, 0x1234, 522},
        {"videoMemoryKb", 4, kVideoMemoryKbOffset, 0x01020304, 524},
        {"vesaOemName length", 1, kVesaOemNameOffset, 0xFF, 528},
        {"vesaOemName last byte", 1, kVesaOemNameOffset + 255, 0xEE, 783},
        {"vesaVersion", 2, kVesaVersionOffset, 0x0102, 784},
        {"diskCapacity", 4, kDiskCapacityOffset, 0xFFFFFFFF, 786},
        {"diskFree", 4, kDiskFreeOffset, 0x80000000, 790},
        {"diskByteRate", 4, kDiskByteRateOffset, 0x11223344, 794},
        {"diskBlockRate", 4, kDiskBlockRateOffset, 0x55667788, 798},
        {"cpuScore", 4, kCpuScoreOffset, 0x12345678, 802},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ResetSimulatedPc();
        if (c.width == 1) SetMeasurementU8(c.blockOffset, (uint8_t)c.value);
        if (c.width == 2) SetMeasurementU16(c.blockOffset, (uint16_t)c.value);
        if (c.width == 4) SetMeasurementS32(c.blockOffset, (int32_t)c.value);
        WriteResultFile("F.RES", false);
        const std::vector<uint8_t>& file = sim.files["F.RES"].bytes;
        ASSERT_EQ(file.size(), 806u);
        std::vector<uint8_t> expected(806);
        for (int i = 0; i < c.width; ++i) expected[c.fileOffset + i] = (uint8_t)(c.value >> (8 * i));
        EXPECT_EQ(file, expected);
    }
}

TEST_F(ResultFile, SectionsBeforeTheMeasurementsLandAtTheirOffsets)
{
    runState.selectedCpuClass = 3;
    runState.machineDescription = MakeText("AB");
    runState.vesaModeFlags[0] = 1;
    runState.vesaModeFlags[255] = 7;
    WriteResultFile("S.RES", false);
    std::vector<uint8_t> expected(806);
    expected[0] = 3;
    expected[1] = 2;
    expected[2] = 'A';
    expected[3] = 'B';
    expected[256] = 1;
    expected[511] = 7;
    EXPECT_EQ(sim.files["S.RES"].bytes, expected);
}

// The writer replaces a file only when its caller says so; otherwise a file
// of that name stops the save and stays as it was.
TEST_F(ResultFile, WriterReplacesAnExistingFileOnlyWhenAsked)
{
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replace" : "new file only");
        ResetSimulatedPc();
        sim.files["OLD.RES"].bytes = std::vector<uint8_t>(1000, 0xEE);
        runState.selectedCpuClass = 2;
        sim.keyScript = {Keys({'x'})};
        if (replace)
            RunSimulatedOperation([] { WriteResultFile("OLD.RES", true); });
        else
            RunSimulatedOperation([] { WriteResultFile("OLD.RES", false); });
        if (replace) {
            EXPECT_EQ(sim.exitCode, kReturned);
            EXPECT_EQ(sim.files["OLD.RES"].bytes, ResultImage().U8(offsets::kCpuClass, 2).bytes);
        } else {
            EXPECT_EQ(sim.exitCode, 2);
            EXPECT_EQ(sim.files["OLD.RES"].bytes, std::vector<uint8_t>(1000, 0xEE));
        }
        EXPECT_EQ(FileNames(), std::vector<std::string>{"OLD.RES"});
    }
}

// A results file that cannot be written whole ends the run with the red
// message and exit code 2, and leaves no file that would pass for results:
// neither under its name nor under the scratch name.
TEST_F(ResultFile, WriterFaultsEndTheRunWithTheMessageAndLeaveNoFile)
{
    struct Case {
        const char* what;
        FileFault fault;
        int64_t spaceLeftBytes;
    } cases[] = {
        {"the create fails", FileFault{FileRequest::kCreate, "results.tmp", 1, 5}, 1 << 20},
        {"a section's write fails", FileFault{FileRequest::kWrite, "", 3, 29}, 1 << 20},
        {"the close fails", FileFault{FileRequest::kClose, "", 1, 29}, 1 << 20},
        {"the disk fills", FileFault{FileRequest::kOpen, "never", 1, 5}, 300},
        {"the rename fails", FileFault{FileRequest::kRename, "results.tmp", 1, 5}, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        Poison(3);
        runState.scratchFilesLeft = 0;  // a run that removed its scratch files
        sim.fileFaults = {c.fault};
        sim.spaceLeftBytes = c.spaceLeftBytes;
        sim.keyScript = {Keys({'x'})};
        RunSimulatedOperation([] { WriteResultFile("FAIL.RES", false); });
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_TRUE(sim.files.empty()) << sim.files.begin()->first;
        ASSERT_EQ(sim.transcript.size(), 1u);
        ExpectBanner(sim.transcript[0], 12, "Vysledky nelze ulozit na disk!", 4, 7);
        EXPECT_TRUE(sim.keyQueue.empty()) << "the key that ends the wait is read";
        EXPECT_TRUE(IsBlankMode3(sim.finalScreen)) << RenderSnapshot(sim.finalScreen);
    }
}

// What may already stand under the scratch name: a writable file is
// replaced, a read-only one (or a directory) fails the save and stays.
TEST_F(ResultFile, AScratchNameInUseIsReplacedOnlyWhenWritable)
{
    struct Case {
        const char* what;
        bool readOnly, isDirectory;
        int exitCode;
    } cases[] = {
        {"writable", false, false, kReturned},
        {"read-only", true, false, 2},
        {"a directory", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        SimFile& scratch = sim.files["results.tmp"];
        scratch.bytes = c.isDirectory ? std::vector<uint8_t>() : std::vector<uint8_t>(900, 0x33);
        scratch.readOnly = c.readOnly;
        scratch.isDirectory = c.isDirectory;
        SimFile before = scratch;
        sim.keyScript = {Keys({'x'})};
        RunSimulatedOperation([] { WriteResultFile("NEW.RES", false); });
        EXPECT_EQ(sim.exitCode, c.exitCode);
        if (c.exitCode == kReturned) {
            EXPECT_EQ(FileNames(), std::vector<std::string>{"NEW.RES"});
            EXPECT_EQ(sim.files["NEW.RES"].bytes.size(), 806u);
        } else {
            EXPECT_EQ(FileNames(), std::vector<std::string>{"results.tmp"});
            EXPECT_EQ(sim.files["results.tmp"].bytes, before.bytes) << "left as it was";
            EXPECT_EQ(sim.files["results.tmp"].readOnly, before.readOnly);
        }
    }
}

// A read fault after the size test is reported, not shown as figures: one
// that fails, and one that brings fewer bytes than asked without an error
// (a count taken as asked would show bytes never read).
TEST_F(ResultFile, FailedReadIsReported)
{
    struct Case {
        const char* what;
        FileFault fault;
    } cases[] = {
        {"the measurements' read fails", {FileRequest::kRead, "R.RES", 4, 5}},
        {"the description's read brings 100 of its 255 bytes", {FileRequest::kRead, "R.RES", 2, 0, 100}},
        {"the measurements' read brings 293 of 294", {FileRequest::kRead, "R.RES", 4, 0, 293}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        ResultImage image;
        image.U8(offsets::kCpuClass, 4).Str(offsets::kDescription, "P133").S32(offsets::kCpuScore, 99);
        sim.files["R.RES"].bytes = image.bytes;
        sim.fileFaults = {c.fault};
        sim.keyScript = {Keys({'x'})};
        loadName = MakeText("R.RES");
        RunSimulatedOperation([] { LoadResultFile(Ref(loadName)); });
        EXPECT_EQ(sim.fileFaults[0].occurrence, 0) << "the fault was met";
        EXPECT_EQ(sim.exitCode, 2);
        ASSERT_EQ(sim.transcript.size(), 1u);
        ExpectBanner(sim.transcript[0], 12, "Soubor R.RES nelze precist!", 4, 7);
    }
}

// --- The failure messages, through a whole view run ---

// The screen of a view run that stopped at its failure message: the banner
// and, everywhere else, the blank screen of the entry sequence.
void ExpectMessageOnBlankScreen(const Snapshot& s, const std::string& message)
{
    std::string shown = message.substr(0, 70);
    ExpectBanner(s, 12, shown, 4, 7);
    int left = 40 - (int)shown.size() / 2 - 1;
    for (int row = 0; row < kScreenRows; ++row)
        for (int column = 0; column < kScreenColumns; ++column) {
            bool inFrame = row >= 11 && row <= 13 && column >= left - 1 && column <= left + (int)shown.size() + 2;
            bool besideText = row == 12 && (column == left || column == left + (int)shown.size() + 1);
            if (inFrame && !besideText) continue;
            ASSERT_EQ(CharAt(s, column, row), ' ') << column << "," << row;
            ASSERT_EQ(AttrAt(s, column, row), 7) << column << "," << row;
        }
}

void RunViewOf(const std::string& name)
{
    sim.argument = name;
    sim.keyScript = {Keys({'x'})};
    RunSimulated();
}

TEST(ResultFileLoad, SizeOtherThan806ShowsTheWrongSizeMessage)
{
    for (size_t size : {0, 1, 805, 807, 1612}) {
        SCOPED_TRACE("size " + std::to_string(size));
        sim = SimPc{};
        sim.files["SIZE.RES"].bytes = std::vector<uint8_t>(size, 0x41);
        RunViewOf("SIZE.RES");
        EXPECT_EQ(sim.exitCode, 2);
        ASSERT_EQ(sim.transcript.size(), 1u) << "one key awaited";
        ExpectMessageOnBlankScreen(sim.transcript[0], "Soubor SIZE.RES ma nespravnou velikost!");
        EXPECT_TRUE(IsBlankMode3(sim.finalScreen)) << RenderSnapshot(sim.finalScreen);
        EXPECT_EQ(sim.files["SIZE.RES"].bytes.size(), size) << "the file is left alone";
    }
}

TEST(ResultFileLoad, FileOf806BytesOfAnyContentLoads)
{
    sim = SimPc{};
    sim.files["ANY.RES"].bytes = std::vector<uint8_t>(806, 0xFF);
    RunViewOf("ANY.RES");
    EXPECT_EQ(sim.exitCode, 0);
    ASSERT_EQ(sim.transcript.size(), 1u);
    EXPECT_EQ(RowText(sim.transcript[0], 2, 5, 17), "Vysledky mereni: ");
}

// The file is opened for reading only: a read-only one (a write-protected
// floppy) loads, and stays as it was.
TEST(ResultFileLoad, ReadOnlyFileLoads)
{
    sim = SimPc{};
    SimFile& file = sim.files["RO.RES"];
    file.bytes = std::vector<uint8_t>(806, 0x21);
    file.readOnly = true;
    RunViewOf("RO.RES");
    EXPECT_EQ(sim.exitCode, 0);
    ASSERT_EQ(sim.transcript.size(), 1u);
    EXPECT_NE(RowText(sim.transcript[0], 2, 0, 80).find("Vysledky mereni: !!!"), std::string::npos);
    EXPECT_EQ(runState.measurements.bytes[0], 0x21);
    EXPECT_TRUE(sim.files["RO.RES"].readOnly);
    EXPECT_EQ(sim.files["RO.RES"].bytes, std::vector<uint8_t>(806, 0x21));
}

// Every way the open can fail reads as "not found".
TEST(ResultFileLoad, FileThatCannotBeOpenedShowsTheNotFoundMessage)
{
    struct Case {
        const char* what;
        bool exists, readOnly, isDirectory;
        bool openFault;
    } cases[] = {
        {"missing", false, false, false, false},
        {"directory", true, false, true, false},
        {"read-only directory", true, true, true, false},
        {"access denied", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim = SimPc{};
        if (c.exists) {
            SimFile& file = sim.files["DATA.RES"];
            if (!c.isDirectory) file.bytes = std::vector<uint8_t>(806, 1);
            file.readOnly = c.readOnly;
            file.isDirectory = c.isDirectory;
        }
        if (c.openFault) sim.fileFaults = {FileFault{FileRequest::kOpen, "DATA.RES", 1, 5}};
        RunViewOf("DATA.RES");
        EXPECT_EQ(sim.exitCode, 2);
        ASSERT_EQ(sim.transcript.size(), 1u);
        ExpectMessageOnBlankScreen(sim.transcript[0], "Soubor DATA.RES nelze nalezt...");
        EXPECT_TRUE(IsBlankMode3(sim.finalScreen));
        if (c.exists && !c.isDirectory) {
            EXPECT_EQ(sim.files["DATA.RES"].bytes, std::vector<uint8_t>(806, 1)) << "the file is left alone";
        }
    }
}

// The banner shows 70 characters: a not-found message loses its end with a
// name of more than 47 characters, a wrong-size message with more than 39.
TEST(ResultFileLoad, LongNamesAreCutByTheBanner)
{
    struct Case {
        size_t nameLength;
        bool exists;  // then 10 bytes long: the wrong-size message
    } cases[] = {{47, false}, {48, false}, {200, false}, {255, false}, {39, true}, {40, true}, {100, true}};
    for (const Case& c : cases) {
        std::string name;
        for (size_t i = 0; i < c.nameLength; ++i) name += (char)('A' + i % 26);
        SCOPED_TRACE("name of " + std::to_string(c.nameLength));
        sim = SimPc{};
        if (c.exists) sim.files[name].bytes = std::vector<uint8_t>(10);
        RunViewOf(name);
        EXPECT_EQ(sim.exitCode, 2);
        ASSERT_EQ(sim.transcript.size(), 1u);
        std::string message = "Soubor " + name + (c.exists ? " ma nespravnou velikost!" : " nelze nalezt...");
        ExpectMessageOnBlankScreen(sim.transcript[0], message);
    }
}

// The loader drops one key typed before its message; the message then waits
// for the next one.

TEST(ResultFileLoad, OneKeyTypedAheadIsDroppedTheSecondDismissesTheMessage)
{
    for (const KeysAheadCase& c : kKeysAheadOfAMessage) {
        SCOPED_TRACE(std::to_string(c.ahead.size()) + " keys typed ahead");
        ResetSimulatedPc();
        TypeAhead(c);
        sim.keyScript = {Keys({'x'})};
        loadName = MakeText("NONE.RES");
        RunSimulatedOperation([] { LoadResultFile(Ref(loadName)); });
        EXPECT_EQ(sim.exitCode, 2);
        ASSERT_EQ(sim.transcript.size(), c.keyWaits);
        if (c.keyWaits == 1) ExpectMessageOnBlankScreen(sim.transcript[0], "Soubor NONE.RES nelze nalezt...");
        EXPECT_EQ(sim.keyQueue.size(), c.keysLeft);
        EXPECT_TRUE(IsBlankMode3(sim.finalScreen));
    }
}

// Keys that arrive while the program runs, just before the open.
TEST(ResultFileLoad, KeysTypedDuringTheLoadCountTheSame)
{
    for (int typed : {1, 2}) {
        SCOPED_TRACE(std::to_string(typed) + " keys");
        sim = SimPc{};
        sim.onFileRequest = [typed](FileRequest request) {
            if (request == FileRequest::kOpen)
                for (int i = 0; i < typed; ++i) sim.keyQueue.push_back(BiosKeyFor('k'));
        };
        RunViewOf("NONE.RES");
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_EQ(sim.transcript.size(), typed == 1 ? 1u : 0u);
    }
}

// A test run whose results file cannot be made says so, reads the key that
// ends the wait, resets the screen and ends with exit code 2.
TEST(ResultFileLoad, TestRunWhoseResultsFileCannotBeMadeEndsWithExitCode2)
{
    struct Case {
        const char* what;
        FileFault fault;
    } cases[] = {
        {"the scratch file cannot be created", FileFault{FileRequest::kCreate, "results.tmp", 1, 5}},
        {"it cannot be renamed", FileFault{FileRequest::kRename, "results.tmp", 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim = SimPc{};
        sim.argument = "/t";
        sim.keyScript = {Keys({kKeyEnter}), Typed("486\r"), Keys({'x', 'y'})};
        sim.fileFaults = {c.fault};
        RunSimulated();
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_TRUE(sim.files.empty()) << sim.files.begin()->first;
        ASSERT_EQ(sim.transcript.size(), 3u);
        ExpectMessageOnBlankScreen(sim.transcript[2], "Vysledky nelze ulozit na disk!");
        EXPECT_EQ(sim.keyQueue.size(), 1u) << "one key read, the one after it left";
        EXPECT_TRUE(IsBlankMode3(sim.finalScreen)) << RenderSnapshot(sim.finalScreen);
    }
}

}  // namespace
