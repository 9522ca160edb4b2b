// The DOS platform's file requests as FILEREQ.EXE makes them in DOSBox:
// what a read or a write reports is what DOS moved, not what was asked.
#include <gtest/gtest.h>
#include <unistd.h>
#include "tests/dos/dosbox_runner.h"

namespace {

const char kFileRequestsPath[] = KORVANEK_FILEREQ_EXE;

#define SKIP_WITHOUT_FILEREQ()                    \
    if (access(kFileRequestsPath, R_OK) != 0)     \
    GTEST_SKIP() << kFileRequestsPath << " is missing: `make dos` builds it"

DosBoxRun RunSteps(const std::string& steps, const std::vector<ScenarioFile>& files, bool onFatImage)
{
    Scenario scenario;
    scenario.stdinRedirected = true;
    scenario.stdoutRedirected = true;
    scenario.standardInput.assign(steps.begin(), steps.end());
    scenario.files = files;
    DosBoxSetup setup = DosBoxSetupFromEnvironment(kFileRequestsPath, KORVANEK_FEEDER_COM);
    setup.driveCImage = onFatImage;
    return RunScenarioInDosBox(scenario, setup);
}

std::string Output(const DosBoxRun& run)
{
    return std::string(run.transcript.standardOutput.begin(), run.transcript.standardOutput.end());
}

// A read of 1024 bytes from a 10-byte file brings the 10 and says so; the
// next one brings nothing. On a folder of the host and on DOSBox's FAT code.
TEST(DosFileRequests, AReadReportsTheBytesItBrought)
{
    SKIP_WITHOUT_FILEREQ();
    std::vector<uint8_t> ten = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    for (bool onFatImage : {false, true}) {
        SCOPED_TRACE(onFatImage ? "FAT image" : "host folder");
        DosBoxRun run = RunSteps("r", {ScenarioFile{"TEN.BIN", ten, false}}, onFatImage);
        ASSERT_TRUE(run.completed) << run.error;
        EXPECT_EQ(run.transcript.exitCode, 0);
        EXPECT_EQ(Output(run), "read 0 10 0123456789 0 0\r\n");
    }
}

// Blocks of 1000 bytes onto DOSBox's FAT image until the disk is full: the
// last write takes less than asked and says so, without an error, and the
// bytes reported in all are the file's size.
TEST(DosFileRequests, AWriteReportsTheBytesItStored)
{
    SKIP_WITHOUT_FILEREQ();
    DosBoxRun run = RunSteps("f", {}, true);
    ASSERT_TRUE(run.completed) << run.error;
    EXPECT_EQ(run.transcript.exitCode, 0);
    std::string out = Output(run);
    unsigned status = 99, writes = 0, last = 0;
    unsigned long total = 0;
    ASSERT_EQ(sscanf(out.c_str(), "fill %u %u %u %lu", &status, &writes, &last, &total), 4) << out;
    EXPECT_EQ(status, 0u) << "a full disk is no error of the write";
    EXPECT_LT(last, 1000u) << out;
    EXPECT_EQ(total, (unsigned long)(writes - 1) * 1000 + last) << out;
    ASSERT_EQ(run.transcript.files.count("FULL.BIN"), 1u);
    EXPECT_EQ(run.transcript.files.at("FULL.BIN").size(), total) << out;
}

}  // namespace
