// The write-access pre-check of a test run: the free-space threshold, each
// step of the scratch-file test failing in turn, what is left in the
// directory, and how the message waits for its key.
#include <gtest/gtest.h>
#include "testrun/write_check.h"
#include "tests/sim/testrun_helpers.h"

namespace {

const char kScratch[] = "testrwd.tmp";

class WriteCheckTest : public testing::Test {
protected:
    void SetUp() override { ResetSimulatedPc(); }
};

Snapshot MessageScreen(const std::string& message)
{
    ScreenPainter painter;
    painter.Banner(12, 4, message);
    return painter.screen;
}

// The write test's message: the cursor below it, where the shell goes on.
Snapshot NoWriteScreen()
{
    ScreenPainter painter;
    painter.Banner(12, 4, "Nelze zapisovat na disk!");
    painter.Cursor(0, 14);
    return painter.screen;
}

TEST_F(WriteCheckTest, FreeSpaceThresholdIs12MegabytesCountedSigned)
{
    struct Case {
        int32_t freeBytes;
        bool passes;
    } cases[] = {
        {12582912, true},
        {12582911, false},
        {-1, false},  // an invalid drive
        {0, false},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.argument = "/t";
        sim.driveFreeBytes = c.freeBytes;
        // The start of the program drops the first; the other two must stay.
        sim.keysTypedAhead = Keys({'1', '2', '3'});
        RunSimulated();
        if (c.passes) {
            EXPECT_EQ(sim.exitCode, kStillWaiting) << c.freeBytes << ": the menu waits";
            EXPECT_EQ(sim.requestCounts[FileRequest::kDelete], 1) << c.freeBytes;
            continue;
        }
        EXPECT_EQ(sim.exitCode, 1) << c.freeBytes;
        EXPECT_TRUE(sim.transcript.empty()) << c.freeBytes << ": no key is awaited";
        EXPECT_SCREEN_EQ(MessageScreen("Na disku je mene nez 10 MB mista!"), sim.finalScreen);
        EXPECT_EQ(sim.keyQueue, Keys({'2', '3'}).keys) << c.freeBytes << ": typed keys stay waiting";
        EXPECT_TRUE(sim.requestCounts.empty()) << c.freeBytes << ": the write test does not run";
        EXPECT_TRUE(sim.files.empty());
    }
}

// With no key typed at all the free-space message still ends the run at
// once: it never waits for one.
TEST_F(WriteCheckTest, FreeSpaceMessageNeverWaitsForAKey)
{
    sim.argument = "/t";
    sim.driveFreeBytes = 1024;
    RunSimulated();
    EXPECT_EQ(sim.exitCode, 1);
    EXPECT_TRUE(sim.transcript.empty());
    EXPECT_SCREEN_EQ(MessageScreen("Na disku je mene nez 10 MB mista!"), sim.finalScreen);
}

TEST_F(WriteCheckTest, PassingCheckDrawsNothingAndLeavesNoFile)
{
    struct Case {
        const char* what;
        bool scratchExists;
    } cases[] = {
        {"empty directory", false},
        {"an existing writable testrwd.tmp is overwritten and deleted", true},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        if (c.scratchExists) sim.files[kScratch] = SimFile{BytesOf("earlier content")};
        static std::string writtenBeforeClose;
        writtenBeforeClose.clear();
        sim.onFileRequest = [](FileRequest request) {
            if (request == FileRequest::kClose) writtenBeforeClose = TextOf(sim.files[kScratch].bytes);
        };
        RunSimulatedOperation(CheckWriteAccess);
        EXPECT_EQ(sim.exitCode, kReturned) << c.what;
        EXPECT_SCREEN_EQ(ScreenPainter().screen, sim.finalScreen);
        EXPECT_TRUE(sim.files.empty()) << c.what;
        EXPECT_EQ(writtenBeforeClose, "POKUS!") << c.what;
        EXPECT_EQ(TakeFileStatus(), 0) << c.what;
    }
}

TEST_F(WriteCheckTest, EachFailingStepShowsTheMessageWaitsForAKeyAndExits2)
{
    struct Case {
        const char* what;
        std::vector<FileFault> faults;
        int64_t spaceLeftBytes;
        bool readOnlyScratch;
        bool scratchLeft;
        std::string scratchContent;
    } cases[] = {
        {"create fails", {{FileRequest::kCreate, kScratch}}, 1LL << 40, false, false, ""},
        {"create fails on a read-only file, which is left as it was", {}, 1LL << 40, true, true, "read-only"},
        // A file the check made and could not write whole or close goes.
        {"write fails", {{FileRequest::kWrite, kScratch}}, 1LL << 40, false, false, ""},
        {"write stores less on a full disk", {}, 3, false, false, ""},
        {"close fails", {{FileRequest::kClose, kScratch}}, 1LL << 40, false, false, ""},
        {"write fails and so does the delete",
         {{FileRequest::kWrite, kScratch}, {FileRequest::kDelete, kScratch}}, 1LL << 40, false, true, ""},
        {"close fails and so does the delete",
         {{FileRequest::kClose, kScratch}, {FileRequest::kDelete, kScratch}}, 1LL << 40, false, true, "POKUS!"},
        {"delete fails", {{FileRequest::kDelete, kScratch}}, 1LL << 40, false, true, "POKUS!"},
    };
    for (const Case& c : cases) {
        ResetSimulatedPc();
        sim.fileFaults = c.faults;
        sim.spaceLeftBytes = c.spaceLeftBytes;
        if (c.readOnlyScratch) sim.files[kScratch] = SimFile{BytesOf("read-only"), true};
        sim.keyScript = {Keys({'k'})};
        static std::vector<FileRequest> requests;
        requests.clear();
        sim.onFileRequest = [](FileRequest request) { requests.push_back(request); };
        RunSimulatedOperation(CheckWriteAccess);
        EXPECT_EQ(sim.exitCode, 2) << c.what;
        if (requests.size() > 1) {
            // DOS must not delete a file that is still open: the close comes first.
            ASSERT_GE(requests.size(), 3u) << c.what;
            EXPECT_EQ(requests[requests.size() - 2], FileRequest::kClose) << c.what;
            EXPECT_EQ(requests.back(), FileRequest::kDelete) << c.what;
        }
        ASSERT_EQ(sim.transcript.size(), 1u) << c.what << ": one key wait";
        // A scratch file of the check's own that its delete left is named
        // below the message, where the shell goes on.
        bool deleteFailed = sim.faultsMet > 0 && sim.fileFaults.back().request == FileRequest::kDelete;
        Snapshot expected = NoWriteScreen();
        if (deleteFailed) {
            ScreenPainter painter;
            painter.screen = expected;
            painter.Echo(0, 14, "Soubor testrwd.tmp nelze smazat");
            painter.Cursor(0, 15);
            expected = painter.screen;
        }
        EXPECT_SCREEN_EQ(expected, sim.transcript[0]) << c.what;
        EXPECT_SCREEN_EQ(sim.transcript[0], sim.finalScreen);
        EXPECT_EQ(sim.keyQueue, Keys({'k'}).keys) << c.what << ": the key is left unread";
        ASSERT_EQ(sim.files.count(kScratch), c.scratchLeft ? 1u : 0u) << c.what;
        if (c.scratchLeft) {
            EXPECT_EQ(TextOf(sim.files[kScratch].bytes), c.scratchContent) << c.what;
            EXPECT_EQ(sim.files[kScratch].readOnly, c.readOnlyScratch) << c.what;
        }
    }
}

TEST_F(WriteCheckTest, WithTwoKeysWaitingTheFirstIsDroppedAndTheSecondEndsTheWait)
{
    sim.fileFaults = {{FileRequest::kCreate, kScratch}};
    sim.keysTypedAhead = Keys({'1', '2'});
    RunSimulatedOperation(CheckWriteAccess);
    EXPECT_EQ(sim.exitCode, 2);
    EXPECT_TRUE(sim.transcript.empty()) << "the second key was already waiting";
    EXPECT_SCREEN_EQ(NoWriteScreen(), sim.finalScreen);
    EXPECT_EQ(sim.keyQueue, Keys({'2'}).keys);
}

TEST_F(WriteCheckTest, OneKeyTypedAheadDoesNotDismissTheMessage)
{
    sim.fileFaults = {{FileRequest::kWrite, kScratch}};
    sim.keysTypedAhead = Keys({'1'});
    sim.keyScript = {Keys({'2'})};
    RunSimulatedOperation(CheckWriteAccess);
    EXPECT_EQ(sim.exitCode, 2);
    EXPECT_EQ(sim.transcript.size(), 1u);
    EXPECT_EQ(sim.keyQueue, Keys({'2'}).keys);
}

}  // namespace
