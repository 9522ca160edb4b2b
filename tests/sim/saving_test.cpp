// Naming and saving the results file: the generator, the name built from the
// measurements, the overwrite question and its keys, and a whole test run
// whose file loads back.
#include <gtest/gtest.h>
#include "console/console.h"
#include "results/result_file.h"
#include "testrun/scratch_files.h"
#include "tests/sim/screen_support.h"
#include "tests/sim/testrun_helpers.h"

namespace {

void SaveResultsOnly()
{
    char name[13];
    SaveResults(name);
}

class SavingTest : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }
};

// --- Generator ---------------------------------------------------------

TEST_F(SavingTest, RandomBelowIsTheHighPartOfSeedTimesN)
{
    struct Case {
        uint32_t seed;
        uint16_t n;
        uint16_t result;
        uint32_t nextSeed;
    } cases[] = {
        {0x384E0C22, 65, 50, 0xC8D7C4AB},  // 12:34:56.78
        {0xC8D7C4AB, 97, 64, 0xAAF70358},
        {0x384E0C22, 0, 0, 0xC8D7C4AB},    // n = 0 still moves the seed
        {0x4D60AE66, 65535, 65534, 0xFFFFFFFF},
        {0xF62DAE66, 65535, 0, 0x0000FFFF},
        {0x762DAE66, 40000, 20000, 0x8000FFFF},
        {0x9EFAAE66, 65535, 1, 0x0001FFFF},  // the low half's carry decides
    };
    for (const Case& c : cases) {
        randomSeed = c.seed;
        EXPECT_EQ(RandomBelow(c.n), c.result) << std::hex << c.seed << " n=" << std::dec << c.n;
        EXPECT_EQ(randomSeed, c.nextSeed) << std::hex << c.seed;
    }
}

TEST_F(SavingTest, SeedPutsSecondsHundredthsHoursMinutesFromTheTopByteDown)
{
    sim.timeOfDay = {12, 34, 56, 78};
    SeedRandom();
    EXPECT_EQ(randomSeed, 0x384E0C22u);
    sim.timeOfDay = {23, 59, 59, 99};
    SeedRandom();
    EXPECT_EQ(randomSeed, 0x3B63173Bu);
}

// --- Name --------------------------------------------------------------

// The measurements of the worked example; the time is the sim's 12:34:56.78.
void SetExampleMeasurements()
{
    SetMeasurementS32(kDiskCapacityOffset, 0x3F000000);
    uint8_t* oem = MeasurementField(kVesaOemNameOffset);
    oem[0] = 3;
    oem[1] = 'V';
    oem[2] = '7';
    oem[3] = ' ';
    SetMeasurementU16(kVesaVersionOffset, 0x0200);
    SetMeasurementU16(kXmsTotalKbOffset, 0x3C00);
    SetMeasurementU8(kDetectedCpuOffset, 2);
    SetMeasurementU8(kDetectedNpuOffset, 0);
    SetMeasurementS32(kCpuScoreOffset, 0x141);
    SetMeasurementS32(kDiskBlockRateOffset, 0x12345605);
}

std::string ResultName()
{
    char name[13];
    BuildResultName(name);
    return name;
}

// One change to the worked example's measurements or time, and the name it gives.
struct NameCase {
    const char* what;
    void (*change)();
    const char* name;
};

// The name of the worked example after one change to it.
std::string NameAfter(void (*change)())
{
    ResetSimulatedPc();
    SetExampleMeasurements();
    change();
    return ResultName();
}

TEST_F(SavingTest, NameOfTheWorkedExample)
{
    SetExampleMeasurements();
    EXPECT_EQ(ResultName(), "0V7_482_.0AE");
    EXPECT_EQ(ResultName(), "0V7_482_.0AE") << "the same time and measurements give the same name";
    sim.timeOfDay.hundredths = 79;
    // Seed 384F0C22h: positions 5 and 12 become 19 + 2 and 79 + 5.
    EXPECT_EQ(ResultName(), "0V7__82_.0AT") << "the generator is seeded again from the time";
}

TEST_F(SavingTest, NameCharactersOutsideDigitsLettersAndDotBecomeUnderscores)
{
    struct Case {
        uint8_t code;
        char shown;
    } cases[] = {
        {'0', '0'}, {'9', '9'}, {'A', 'A'}, {'Z', 'Z'}, {'a', 'a'}, {'z', 'z'}, {'.', '_'},
        {'/', '_'}, {':', '_'}, {'@', '_'}, {'[', '_'}, {'`', '_'}, {'{', '_'}, {' ', '_'},
        {0, '_'},   {0x7F, '_'}, {0x80, '_'}, {0xE1, '_'}, {0xFF, '_'},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        SetExampleMeasurements();
        MeasurementField(kVesaOemNameOffset)[1] = c.code;
        EXPECT_EQ(ResultName()[1], c.shown) << "code " << (int)c.code;
    }
}

TEST_F(SavingTest, NamePositionsFromTheirFields)
{
    NameCase cases[] = {
        {"capacity low nibble above 9", [] { SetMeasurementS32(kDiskCapacityOffset, 0x3F00000A); }, "_V7_482_.0AE"},
        {"invalid drive: capacity -1", [] { SetMeasurementS32(kDiskCapacityOffset, -1); }, "_V7_482_.0AE"},
        {"capacity low nibble 7", [] { SetMeasurementS32(kDiskCapacityOffset, 0x17); }, "7V7_482_.0AE"},
        {"XMS bit 11 clear", [] { SetMeasurementU16(kXmsTotalKbOffset, 0xF7FF); }, "0V7_402_.0AE"},
        {"XMS bit 11 alone", [] { SetMeasurementU16(kXmsTotalKbOffset, 0x0800); }, "0V7_482_.0AE"},
        {"no XMS", [] { SetMeasurementU16(kXmsTotalKbOffset, 0); }, "0V7_402_.0AE"},
        {"8086 found", [] { SetMeasurementU8(kDetectedCpuOffset, 0); }, "0V7_480_.0AE"},
        {"heap low nibble 15: still _", [] { SetMeasurementU16(kHeapFreeOffset, 0x800F); }, "0V7_482_.0AE"},
        {"heap low nibble 0: still _", [] { SetMeasurementU16(kHeapFreeOffset, 0x8000); }, "0V7_482_.0AE"},
        {"VBE 3: position 5 is 50 + 3", [] { SetMeasurementU16(kVesaVersionOffset, 0x0300); }, "0V7_582_.0AE"},
        {"VBE major above 15 counts its low nibble", [] { SetMeasurementU16(kVesaVersionOffset, 0x1200); },
         "0V7_482_.0AE"},
        {"score low byte 2Eh: no second dot", [] { SetMeasurementS32(kCpuScoreOffset, 0x12E); }, "0V7_482_.0_E"},
        {"block rate low nibble 15", [] { SetMeasurementS32(kDiskBlockRateOffset, 0x0F); }, "0V7_482_.0AO"},
        {"one-character OEM text: the bytes after it still count",
         [] {
             uint8_t* oem = MeasurementField(kVesaOemNameOffset);
             oem[0] = 1;
             oem[1] = 'S';
             oem[2] = 0;
             oem[3] = 'q';
         },
         "0S_q482_.0AE"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(NameAfter(c.change), c.name) << c.what;
}

// Every place where a measurement or the generator can give a ".": the
// name keeps its one dot, ninth, and the stray one becomes "_". Before,
// such a name held two dots, which DOS refuses (INT 21h AH=3Ch, error 2).
TEST_F(SavingTest, AStrayDotBecomesAnUnderscore)
{
    NameCase cases[] = {
        {"OEM position 1", [] { MeasurementField(kVesaOemNameOffset)[1] = '.'; }, "0_7_482_.0AE"},
        {"OEM position 2", [] { MeasurementField(kVesaOemNameOffset)[2] = '.'; }, "0V__482_.0AE"},
        {"OEM position 3, past a length of 2", [] {
             MeasurementField(kVesaOemNameOffset)[0] = 2;
             MeasurementField(kVesaOemNameOffset)[3] = '.';
         }, "0V7_482_.0AE"},
        // 12:00:00.18: RandomBelow(65) gives 44, + VBE major 2 = 46 (and
        // RandomBelow(97) 57, + 5 = ">").
        {"position 5 at 12:00:00.18", [] { sim.timeOfDay = {12, 0, 0, 18}; }, "0V7__82_.0A_"},
        {"position 11: score low byte 2Eh", [] { SetMeasurementS32(kCpuScoreOffset, 0x7A12E); }, "0V7_482_.0_E"},
        // 12:00:00.68: RandomBelow(97) gives 41, + block rate nibble 5 = 46
        // (and RandomBelow(65) 30, + 2 = " ").
        {"position 12 at 12:00:00.68", [] { sim.timeOfDay = {12, 0, 0, 68}; }, "0V7__82_.0A_"},
    };
    for (const NameCase& c : cases) {
        std::string name = NameAfter(c.change);
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(name.find('.'), 8u) << c.what;
        EXPECT_EQ(name.rfind('.'), 8u) << c.what;
    }
}

// --- Saving and the overwrite question ---------------------------------

// SaveResults on the simulated PC; whether it saved, and the name in *name.
bool SaveResultsInto(char (&name)[13])
{
    static bool saved;
    static char* savedName;
    savedName = name;
    RunSimulatedOperation([] { saved = SaveResults(savedName); });
    return saved;
}

// A run's state with a few non-zero bytes in every section.
void SetRunResults()
{
    SetExampleMeasurements();
    runState.selectedCpuClass = 3;
    runState.machineDescription.length = 4;
    memcpy(runState.machineDescription.chars, "P133", 4);
    runState.vesaModeFlags[0x01] = 1;
    runState.vesaModeFlags[0xFF] = 1;
    runState.textAttribute = 0x0F;  // as the progress screen leaves it
}


Snapshot QuestionScreen()
{
    ScreenPainter painter;
    painter.Banner(11, 15, "Soubor se stejnym jmenem pro vysledky jiz existuje");
    painter.Banner(13, 14, "Ma byt prepsan?   A/N ?");
    return painter.screen;
}

const char kName[] = "0V7_482_.0AE";
// The names tried after it, from the generator's next values (positions 12
// and 5): the first two, and the first after those that differs.
const char kNextName[] = "0V7__82_.0A_";
const char kSecondName[] = "0V7__82_.0AC";
const char kFourthName[] = "0V7__82_.0Ad";

TEST_F(SavingTest, QuestionBoxesShareRow12)
{
    // Row 12: the first box's bottom edge with the second's top edge over it.
    std::string row12 = std::string(13, ' ') + "\xC8" + std::string(13, '\xCD') + "\xC9" + std::string(25, '\xCD') +
                        "\xBB" + std::string(12, '\xCD') + "\xBC" + std::string(13, ' ');
    SetRunResults();
    sim.files[kName] = SimFile{BytesOf("older")};
    sim.keyScript = {Keys({'n'})};
    RunSimulatedOperation(SaveResultsOnly);
    ASSERT_EQ(sim.transcript.size(), 1u);
    EXPECT_EQ(SnapshotRow(sim.transcript[0], 12), row12) << "the program's screen";
    EXPECT_EQ(SnapshotRow(QuestionScreen(), 12), row12) << "the screen the other tests expect";
}

TEST_F(SavingTest, WithoutAFileOfThatNameItIsWrittenSilently)
{
    SetRunResults();
    RunSimulatedOperation(SaveResultsOnly);
    EXPECT_EQ(sim.exitCode, kReturned);
    EXPECT_TRUE(sim.transcript.empty());
    EXPECT_SCREEN_EQ(ScreenPainter().screen, sim.finalScreen);
    ASSERT_EQ(FileNames(), std::vector<std::string>{kName});
    EXPECT_EQ(sim.files[kName].bytes, screen_support::SectionsOfState());
    EXPECT_EQ(sim.files[kName].bytes.size(), 806u);
}

TEST_F(SavingTest, TheQuestionTakesAOrNByTheLowByteOfTheKeyCode)
{
    const uint16_t kF1 = 256 + 59, kF7 = 256 + 65, kCtrlF4 = 256 + 97, kAltF7 = 256 + 110;
    const uint16_t kUp = 256 + 72, kDown = 256 + 80, kLeft = 256 + 75, kPgDn = 256 + 81;
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;  // one per key wait
        bool overwritten;
    } cases[] = {
        {"a", {'a'}, true},
        {"A", {'A'}, true},
        {"n", {'n'}, false},
        {"N", {'N'}, false},
        {"F7 (321) is A", {kF7}, true},
        {"Ctrl+F4 (353) is A", {kCtrlF4}, true},
        {"Alt+F7 (366) is N", {kAltF7}, false},
        {"Enter, Esc, arrows, F1 and other letters are ignored",
         {kKeyEnter, kKeyEscape, kUp, kDown, kLeft, kPgDn, kF1, 'x', 'j', kKeyCtrlC, '1', 'a'},
         true},
        {"ignored keys, then N", {'y', kKeyEnter, 'N'}, false},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        SetRunResults();
        sim.files[kName] = SimFile{BytesOf("an older results file")};
        for (uint16_t key : c.keys) sim.keyScript.push_back(Keys({key}));
        RunSimulatedOperation(SaveResultsOnly);
        EXPECT_EQ(sim.exitCode, kReturned) << c.what;
        ASSERT_EQ(sim.transcript.size(), c.keys.size()) << c.what << ": every key before the answer is ignored";
        for (const Snapshot& screen : sim.transcript) EXPECT_SCREEN_EQ(QuestionScreen(), screen) << c.what;
        EXPECT_TRUE(sim.keyQueue.empty()) << c.what;
        if (c.overwritten) {
            ASSERT_EQ(FileNames(), std::vector<std::string>{kName}) << c.what;
            EXPECT_EQ(sim.files[kName].bytes, screen_support::SectionsOfState()) << c.what;
        } else {
            ASSERT_EQ(FileNames(), (std::vector<std::string>{kName, kNextName})) << c.what << ": N keeps both";
            EXPECT_EQ(TextOf(sim.files[kName].bytes), "an older results file") << c.what;
            EXPECT_EQ(sim.files[kNextName].bytes, screen_support::SectionsOfState()) << c.what;
        }
        // The old file (its existence test) and the new one; the free
        // name's test found no file to close.
        EXPECT_EQ(sim.requestCounts[FileRequest::kClose], 2) << c.what << ": no file is left open";
        EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 1) << c.what;
    }
}

TEST_F(SavingTest, KeysTypedBeforeTheQuestion)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> ahead;
        std::vector<uint16_t> script;
        size_t waits;
        bool overwritten;
    } cases[] = {
        {"a single key is discarded", {'a'}, {'n'}, 1, false},
        {"with two, the second answers at once", {'n', 'a'}, {}, 0, true},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        SetRunResults();
        sim.files[kName] = SimFile{BytesOf("older")};
        for (uint16_t key : c.ahead) sim.keysTypedAhead.keys.push_back(BiosKeyFor(key));
        for (uint16_t key : c.script) sim.keyScript.push_back(Keys({key}));
        RunSimulatedOperation(SaveResultsOnly);
        EXPECT_EQ(sim.exitCode, kReturned) << c.what;
        EXPECT_EQ(sim.transcript.size(), c.waits) << c.what;
        EXPECT_EQ(sim.files[kName].bytes.size(), c.overwritten ? 806u : 5u) << c.what;
    }
}

TEST_F(SavingTest, AStatusLeftByTheProbesDoesNotHideAnExistingFile)
{
    SetRunResults();
    sim.files[kName] = SimFile{BytesOf("older")};
    DeleteFile("missing.tmp");  // a failure the disk probe could leave pending
    sim.keyScript = {Keys({'n'})};
    RunSimulatedOperation(SaveResultsOnly);
    EXPECT_EQ(sim.transcript.size(), 1u) << "the question is asked";
    EXPECT_EQ(TextOf(sim.files[kName].bytes), "older");
}

// "N", or a file at the name that may not be replaced (read-only, a
// directory): the results go under the first of the next names that no
// file has, without a question for those. A taken name is any that opens,
// or is refused (read-only, a directory). Every file there stays as it was.
TEST_F(SavingTest, TheResultsGoUnderTheFirstFreeName)
{
    struct Case {
        const char* what;
        std::map<std::string, SimFile> files;
        std::vector<uint16_t> keys;  // one per key wait
        const char* saved;
    } cases[] = {
        {"N: the next name", {{kName, SimFile{BytesOf("older")}}}, {'n'}, kNextName},
        {"N: the next one taken too",
         {{kName, SimFile{BytesOf("older")}}, {kNextName, SimFile{BytesOf("next")}}}, {'n'}, kSecondName},
        {"N: the next ones read-only and a directory",
         {{kName, SimFile{BytesOf("older")}},
          {kNextName, SimFile{BytesOf("next"), true}},
          {kSecondName, SimFile{{}, false, true}}},
         {'N'},
         kFourthName},
        {"a read-only file of that name: no question", {{kName, SimFile{BytesOf("older"), true}}}, {}, kNextName},
        {"a directory of that name: no question", {{kName, SimFile{{}, false, true}}}, {}, kNextName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        SetRunResults();
        sim.files = c.files;
        for (uint16_t key : c.keys) sim.keyScript.push_back(Keys({key}));
        char name[13];
        bool saved = SaveResultsInto(name);
        EXPECT_EQ(sim.exitCode, kReturned);
        EXPECT_TRUE(saved);
        EXPECT_EQ(std::string(name), c.saved);
        EXPECT_EQ(sim.transcript.size(), c.keys.size()) << "a question only for a file that could be replaced";
        for (const auto& file : c.files) {
            ASSERT_EQ(sim.files.count(file.first), 1u) << file.first;
            EXPECT_EQ(sim.files[file.first].bytes, file.second.bytes) << file.first << " as it was";
            EXPECT_EQ(sim.files[file.first].readOnly, file.second.readOnly) << file.first;
        }
        EXPECT_EQ(sim.files.size(), c.files.size() + 1) << "one file more, no scratch file";
        EXPECT_EQ(sim.files[c.saved].bytes, screen_support::SectionsOfState());
        EXPECT_EQ(SimOpenFileCount(), 0u) << "every name tried that opened is closed";
    }
}

// Each name tried is taken: nothing is saved, after 32 tries.
TEST_F(SavingTest, WhenEveryNameTriedIsTakenNothingIsSaved)
{
    SetRunResults();
    // Every name these measurements can give at positions 5 and 12.
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    for (char at5 : characters)
        for (char at12 : characters) {
            std::string name = kName;
            name[4] = at5;
            name[11] = at12;
            sim.files[name] = SimFile{BytesOf("taken")};
        }
    size_t before = sim.files.size();
    sim.keyScript = {Keys({'n'})};
    char name[13];
    bool saved = SaveResultsInto(name);
    EXPECT_EQ(sim.exitCode, kReturned);
    EXPECT_FALSE(saved);
    EXPECT_EQ(sim.files.size(), before);
    EXPECT_EQ(sim.requestCounts[FileRequest::kOpen], 1 + 32) << "the name, then 32 tries";
    EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 0);
    EXPECT_EQ(SimOpenFileCount(), 0u) << "every name tried is closed again";
    for (const auto& file : sim.files) EXPECT_EQ(TextOf(file.second.bytes), "taken") << file.first;
}

// --- Replacing a file: the new one under results.tmp first -------------

const char kScratch[] = "results.tmp";

// 806 bytes of an earlier run, which a failed replace must leave whole.
std::vector<uint8_t> OldResults()
{
    std::vector<uint8_t> bytes(806);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)(i * 7 + 1);
    return bytes;
}

// Answer A to the question for the file kName, then every step of the
// replace failing in turn: the old file is left byte for byte, no scratch
// file stays, and the run ends with the message and exit code 2.
TEST_F(SavingTest, EachFailingStepOfAReplaceKeepsTheOldFile)
{
    struct Case {
        const char* what;
        std::vector<FileFault> faults;
        int64_t spaceLeftBytes;
    } cases[] = {
        {"create of the scratch file", {FileFault{FileRequest::kCreate, kScratch, 1, 5}}, 1 << 20},
        {"write of the class", {FileFault{FileRequest::kWrite, kScratch, 1, 29}}, 1 << 20},
        {"write of the description", {FileFault{FileRequest::kWrite, kScratch, 2, 29}}, 1 << 20},
        {"write of the mode flags", {FileFault{FileRequest::kWrite, kScratch, 3, 29}}, 1 << 20},
        {"write of the measurements", {FileFault{FileRequest::kWrite, kScratch, 4, 29}}, 1 << 20},
        {"full disk: nothing written", {}, 0},
        {"full disk: the class alone", {}, 1},
        {"full disk: one byte short", {}, 805},
        {"commit of the scratch file (its bytes not on the disk)", {FileFault{FileRequest::kCommit, kScratch, 1, 29}},
         1 << 20},
        {"close of the scratch file", {FileFault{FileRequest::kClose, kScratch, 1, 29}}, 1 << 20},
        {"delete of the old file", {FileFault{FileRequest::kDelete, kName, 1, 5}}, 1 << 20},
        // A missing old file is no failure of the delete; the rename then
        // meets the file that is still there and refuses it.
        {"delete reports the old file missing", {FileFault{FileRequest::kDelete, kName, 1, 2}}, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        SetRunResults();
        sim.files[kName] = SimFile{OldResults()};
        sim.fileFaults = c.faults;
        sim.spaceLeftBytes = c.spaceLeftBytes;
        sim.keyScript = {Keys({'a'}), Keys({'x'})};
        RunSimulatedOperation(SaveResultsOnly);
        EXPECT_EQ(sim.exitCode, 2);
        ASSERT_EQ(FileNames(), std::vector<std::string>{kName}) << "no scratch file left";
        EXPECT_EQ(sim.files[kName].bytes, OldResults()) << "the old file byte for byte";
        // The new file needs room beside the old one: a disk one byte short fails.
        EXPECT_EQ(sim.spaceLeftBytes, c.spaceLeftBytes) << "a partial scratch file gave its bytes back";
        ASSERT_EQ(sim.transcript.size(), 2u) << "the question, then the message";
        EXPECT_SCREEN_EQ(QuestionScreen(), sim.transcript[0]);
        ScreenPainter message;
        message.Banner(12, 4, "Vysledky nelze ulozit na disk!");
        EXPECT_SCREEN_EQ(message.screen, sim.transcript[1]) << "the message on a blank screen";
        EXPECT_TRUE(sim.keyQueue.empty());
        EXPECT_SCREEN_EQ(ScreenPainter().screen, sim.finalScreen);
        bool openFailed = !c.faults.empty() &&
                          (c.faults[0].request == FileRequest::kCreate || c.faults[0].request == FileRequest::kOpen);
        EXPECT_EQ(sim.requestCounts[FileRequest::kClose],
                  sim.requestCounts[FileRequest::kOpen] + sim.requestCounts[FileRequest::kCreate] - (openFailed ? 1 : 0))
            << "no file is left open";
    }
}

// A drive that answers writes in full and stores nothing when it is full
// (DOSBox's FAT code, for a file without a cluster): the program writes
// nothing where the drive says it has less room than the file needs.
TEST_F(SavingTest, NoSaveWhereTheDriveHasNoRoomForTheFile)
{
    for (int32_t space : {-1, 0, 1, 805, 806}) {
        SCOPED_TRACE(std::to_string(space) + " bytes free");
        ResetSimulatedPc();
        SetRunResults();
        sim.files[kName] = SimFile{OldResults()};
        sim.spaceLeftBytes = space < 0 ? 0 : space;
        sim.driveFreeBytes = space;
        sim.fullDiskLosesWrites = true;
        sim.keyScript = {Keys({'a'}), Keys({'x'})};
        RunSimulatedOperation(SaveResultsOnly);
        ASSERT_EQ(FileNames(), std::vector<std::string>{kName});
        if (space == 806) {
            EXPECT_EQ(sim.exitCode, kReturned);
            EXPECT_EQ(sim.files[kName].bytes, screen_support::SectionsOfState());
            continue;
        }
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_EQ(sim.files[kName].bytes, OldResults());
        EXPECT_EQ(sim.requestCounts[FileRequest::kCreate], 0) << "nothing is written";
    }
}

// On DOS the old file is deleted before the new one takes its name: when that
// rename fails, the scratch file holds the only copy and is kept.
TEST_F(SavingTest, ARenameFailingAfterTheDeleteKeepsTheScratchFile)
{
    SetRunResults();
    sim.files[kName] = SimFile{OldResults()};
    sim.fileFaults = {FileFault{FileRequest::kRename, kScratch, 1, 5}};
    sim.keyScript = {Keys({'a'}), Keys({'x'})};
    RunSimulatedOperation(SaveResultsOnly);
    EXPECT_EQ(sim.exitCode, 2);
    ASSERT_EQ(FileNames(), std::vector<std::string>{kScratch});
    EXPECT_EQ(sim.files[kScratch].bytes, screen_support::SectionsOfState()) << "the new results, whole";
    ASSERT_EQ(sim.transcript.size(), 2u);
    EXPECT_NE(SnapshotRow(sim.transcript[1], 12).find("Vysledky nelze ulozit na disk!"), std::string::npos);
}

// The new name cannot be put on the disk (the directory's commit fails,
// after the rename): the save does not count as done, although the new file
// stands whole under its name, and no results.tmp is left.
TEST_F(SavingTest, ADirectoryThatCannotBeCommittedFailsTheSave)
{
    for (bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        ResetSimulatedPc();
        SetRunResults();
        if (replacing) sim.files[kName] = SimFile{OldResults()};
        sim.fileFaults = {FileFault{FileRequest::kCommit, ".", 1, 29}};
        sim.keyScript = replacing ? std::vector<KeyBurst>{Keys({'a'}), Keys({'x'})} : std::vector<KeyBurst>{Keys({'x'})};
        RunSimulatedOperation(SaveResultsOnly);
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_EQ(sim.fileFaults[0].occurrence, 0) << "the fault was met";
        ASSERT_EQ(FileNames(), std::vector<std::string>{kName});
        EXPECT_EQ(sim.files[kName].bytes, screen_support::SectionsOfState());
        ASSERT_FALSE(sim.transcript.empty());
        EXPECT_NE(SnapshotRow(sim.transcript.back(), 12).find("Vysledky nelze ulozit na disk!"), std::string::npos);
    }
}

// A replace that works: the requests in their order, and at every request a
// complete results file under the results name or under the scratch name.
TEST_F(SavingTest, AReplaceKeepsACompleteFileUnderOneOfTheTwoNames)
{
    SetRunResults();
    const std::vector<uint8_t> fresh = screen_support::SectionsOfState();
    sim.files[kName] = SimFile{OldResults()};
    sim.files[kScratch] = SimFile{std::vector<uint8_t>(2000, 0x44)};  // writable: replaced
    std::vector<FileRequest> requests;
    int moments = 0, complete = 0;
    sim.onFileRequest = [&](FileRequest request) {
        requests.push_back(request);
        ++moments;
        auto old = sim.files.find(kName);
        auto scratch = sim.files.find(kScratch);
        bool oldWhole = old != sim.files.end() && (old->second.bytes == OldResults() || old->second.bytes == fresh);
        bool scratchWhole = scratch != sim.files.end() && scratch->second.bytes == fresh;
        if (oldWhole || scratchWhole) ++complete;
    };
    sim.keyScript = {Keys({'A'})};
    RunSimulatedOperation(SaveResultsOnly);
    EXPECT_EQ(sim.exitCode, kReturned);
    ASSERT_EQ(FileNames(), std::vector<std::string>{kName});
    EXPECT_EQ(sim.files[kName].bytes, fresh);
    EXPECT_EQ(complete, moments);
    using R = FileRequest;
    std::vector<FileRequest> expected = {
        R::kOpen,   R::kClose,                                                    // existence test
        R::kCreate, R::kWrite, R::kWrite, R::kWrite, R::kWrite, R::kCommit, R::kClose,  // the scratch file
        R::kDelete, R::kRename, R::kCommit};                                            // put in place
    EXPECT_EQ(requests, expected);
}

// The save failure drops a key typed before its message, then reads the
// key that ends the wait, as the loader's failure does.
TEST_F(SavingTest, KeysTypedBeforeTheSaveFailure)
{
    for (const screen_support::KeysAheadCase& c : screen_support::kKeysAheadOfAMessage) {
        SCOPED_TRACE(std::to_string(c.ahead.size()) + " keys typed ahead");
        ResetSimulatedPc();
        SetRunResults();
        sim.fileFaults = {FileFault{FileRequest::kCreate, kScratch, 1, 5}};
        screen_support::TypeAhead(c);
        sim.keyScript = {Keys({'x'})};
        RunSimulatedOperation(SaveResultsOnly);
        EXPECT_EQ(sim.exitCode, 2);
        EXPECT_EQ(sim.transcript.size(), c.keyWaits);
        EXPECT_EQ(sim.keyQueue.size(), c.keysLeft);
        EXPECT_SCREEN_EQ(ScreenPainter().screen, sim.finalScreen) << "the screen is reset before the end";
    }
}

// --- A whole test run --------------------------------------------------

TEST_F(SavingTest, WholeTestRunSavesAFileThatLoadsBack)
{
    sim.argument = "/t";
    sim.keyScript = {Keys({kKeyDown}), Keys({kKeyEnter}), Typed("Testovaci PC, 486 DX2\r")};
    RunSimulated();
    ASSERT_EQ(sim.exitCode, 0);
    EXPECT_EQ(sim.transcript.size(), 3u);
    std::string name = ResultName();
    EXPECT_SCREEN_EQ(SavedNameScreen(name), sim.finalScreen);

    EXPECT_EQ(runState.selectedCpuClass, 1);
    EXPECT_EQ(MeasurementU8(kDetectedCpuOffset), 2);
    EXPECT_EQ(MeasurementS32(kCpuScoreOffset), 469771279 / 25 / 18);
    EXPECT_EQ(MeasurementU16(kBaseMemoryKbOffset), 640);
    EXPECT_EQ(MeasurementU16(kHeapFreeOffset), 32768);
    EXPECT_EQ(MeasurementS32(kDiskCapacityOffset), 1073741824);
    EXPECT_EQ(MeasurementS32(kDiskFreeOffset), 536870912);
    EXPECT_EQ(MeasurementS32(kDiskByteRateOffset), 32768);
    EXPECT_EQ(MeasurementS32(kDiskBlockRateOffset), 5242880);

    ASSERT_EQ(FileNames(), std::vector<std::string>{name}) << "the results file alone, no scratch file";
    std::vector<uint8_t> saved = sim.files[name].bytes;
    EXPECT_EQ(saved, screen_support::SectionsOfState());
    EXPECT_EQ(saved.size(), 806u);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(std::string(saved.begin() + 1, saved.begin() + 23), "\x15Testovaci PC, 486 DX2");

    // A view run of the file fills the four sections again.
    RunState measured = runState;
    sim.argument = name;
    sim.keyScript.clear();
    RunSimulated();
    EXPECT_EQ(sim.exitCode, kStillWaiting) << "the viewer waits for a key";
    EXPECT_EQ(runState.selectedCpuClass, measured.selectedCpuClass);
    EXPECT_EQ(memcmp(&runState.machineDescription, &measured.machineDescription, 255), 0);
    EXPECT_EQ(memcmp(runState.vesaModeFlags, measured.vesaModeFlags, 256), 0);
    EXPECT_EQ(memcmp(&runState.measurements, &measured.measurements, 294), 0);
}

// A scratch file of the disk probe whose delete fails: the run goes on and
// saves as ever, and the lines after the saved one name each file left; a
// save that fails names them below its message's reset screen.
TEST_F(SavingTest, ScratchFilesTheRunCouldNotRemoveAreNamedAfterTheSave)
{
    sim.argument = "/t";
    sim.keyScript = {Keys({kKeyEnter}), Typed("clean\r")};
    RunSimulated();
    ASSERT_EQ(sim.files.size(), 1u);
    const std::string name = sim.files.begin()->first;
    const std::vector<uint8_t> clean = sim.files[name].bytes;
    struct Case {
        const char* what;
        std::vector<FileFault> faults;
        std::vector<std::string> left;
        bool saved;
    } cases[] = {
        {"infiled.tmp", {{FileRequest::kDelete, "infiled.tmp"}}, {"infiled.tmp"}, true},
        {"outfiled.tmp", {{FileRequest::kDelete, "outfiled.tmp"}}, {"outfiled.tmp"}, true},
        {"both", {{FileRequest::kDelete, "infiled.tmp"}, {FileRequest::kDelete, "outfiled.tmp"}},
         {"infiled.tmp", "outfiled.tmp"}, true},
        {"both, and the save fails",
         {{FileRequest::kDelete, "infiled.tmp"}, {FileRequest::kDelete, "outfiled.tmp"},
          {FileRequest::kCreate, "results.tmp"}},
         {"infiled.tmp", "outfiled.tmp"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        sim.argument = "/t";
        sim.fileFaults = c.faults;
        sim.keyScript = {Keys({kKeyEnter}), Typed("clean\r"), Keys({'x'})};
        RunSimulated();
        EXPECT_EQ(sim.exitCode, c.saved ? 0 : 2);
        std::vector<std::string> expected = c.left;
        if (c.saved) expected.insert(expected.begin(), name);
        EXPECT_EQ(FileNames(), expected);
        if (c.saved) {
            EXPECT_EQ(sim.files[name].bytes, clean) << "the same run's file";
        }
        ScreenPainter painter;
        int row = 0;
        if (c.saved) painter.Echo(0, row++, "Vysledky ulozeny do souboru " + name);
        for (const std::string& file : c.left) painter.Echo(0, row++, "Soubor " + file + " nelze smazat");
        painter.Cursor(0, row);
        EXPECT_SCREEN_EQ(painter.screen, sim.finalScreen);
    }
}

// Only a scratch file that is there and stays is noted: one whose create
// failed (the delete finds no file) is not named, nor one the delete removed.
TEST_F(SavingTest, AScratchFileIsNotedOnlyWhenItStays)
{
    struct Case {
        const char* what;
        bool present;
        uint16_t deleteError;  // 0: the delete works
        uint16_t status;
        uint8_t noted;
    } cases[] = {
        {"deleted", true, 0, 0, 0},
        {"never made", false, 0, 2, 0},
        {"the delete refused", true, 5, 5, kDiskSourceScratch},
        {"the delete fails otherwise", true, 19, 19, kDiskSourceScratch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulatedPc();
        if (c.present) sim.files["infiled.tmp"] = SimFile{BytesOf("source")};
        if (c.deleteError != 0) sim.fileFaults = {FileFault{FileRequest::kDelete, "infiled.tmp", 1, c.deleteError}};
        EXPECT_EQ(DeleteScratchFile(kDiskSourceScratch), c.status);
        EXPECT_EQ(runState.scratchFilesLeft, c.noted);
        EXPECT_EQ(sim.files.count("infiled.tmp"), c.noted != 0 ? 1u : 0u);
    }
}

TEST_F(SavingTest, ASecondRunAtTheSameTimeAsksAndNKeepsBothFiles)
{
    sim.argument = "/t";
    sim.keyScript = {Keys({kKeyEnter}), Typed("first\r")};
    RunSimulated();
    ASSERT_EQ(sim.exitCode, 0);
    ASSERT_EQ(sim.files.size(), 1u);
    std::string name = sim.files.begin()->first;
    std::vector<uint8_t> first = sim.files[name].bytes;

    sim.keyScript = {Keys({kKeyEnter}), Typed("second\r"), Keys({kKeyEnter}), Keys({'N'})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    ASSERT_EQ(sim.transcript.size(), 4u);
    EXPECT_SCREEN_EQ(QuestionScreen(), sim.transcript[2]);
    ASSERT_EQ(sim.files.size(), 2u);
    EXPECT_EQ(sim.files[name].bytes, first) << "the first file as it was";
    std::string second = sim.files.begin()->first == name ? sim.files.rbegin()->first : sim.files.begin()->first;
    EXPECT_EQ(std::string(sim.files[second].bytes.begin() + 2, sim.files[second].bytes.begin() + 8), "second");
    EXPECT_SCREEN_EQ(SavedNameScreen(second), sim.finalScreen) << "the line names the file written";
}

// Every name tried taken: the run ends normally, with a line saying that
// nothing was saved.
TEST_F(SavingTest, ARunWithNoFreeNameSaysSo)
{
    sim.argument = "/t";
    sim.keyScript = {Keys({kKeyEnter}), Typed("first\r")};
    RunSimulated();
    ASSERT_EQ(sim.files.size(), 1u);
    std::string name = sim.files.begin()->first;
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    for (char at5 : characters)
        for (char at12 : characters) {
            std::string taken = name;
            taken[4] = at5;
            taken[11] = at12;
            sim.files[taken].bytes = BytesOf("taken");
        }
    std::map<std::string, SimFile> before = sim.files;
    sim.keyScript = {Keys({kKeyEnter}), Typed("second\r"), Keys({kKeyEnter}), Keys({'n'})};
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_EQ(sim.files.size(), before.size());
    ScreenPainter painter;
    painter.Echo(0, 0, "Vysledky neulozeny, zadne volne jmeno souboru");
    painter.Cursor(0, 1);
    EXPECT_SCREEN_EQ(painter.screen, sim.finalScreen);
}

}  // namespace
