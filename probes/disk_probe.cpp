#include "probes/disk_probe.h"
#include "state/run_state.h"
#include "platform/drive_space.h"
#include "platform/files.h"
#include "probes/stopwatch.h"
#include "testrun/scratch_files.h"

static const uint16_t kBlockBytes = 1024;
static const uint16_t kBytePassBlocks = 33;     // 33,792 bytes copied
static const uint16_t kBlockPassBlocks = 5116;  // 5,238,784 bytes copied
static const int32_t kBytePassNumerator = 32768;
static const int32_t kBlockPassNumerator = 5242880;
static const int32_t kTicksPerSecond = 18;

// Any bytes serve; only the request sizes matter.
static uint8_t transferBuffer[kBlockBytes];

int32_t DiskRate(int32_t numerator, int32_t elapsedTicks)
{
    return numerator / (elapsedTicks / kTicksPerSecond + 1);
}

// True when the source was made and took every block whole. Takes the file
// status, so that what it leaves is the pass's own.
static bool WriteSource(uint16_t blocks)
{
    TakeFileStatus();
    File source;
    CreateFile(&source, kDiskSourceScratchName);
    for (uint32_t block = 0; block < blocks; ++block) WriteFile(&source, transferBuffer, kBlockBytes);
    CloseFile(&source);
    return TakeFileStatus() == 0;  // a short write leaves a status too
}

// Copies the source to the target one byte or one block per request, each
// step followed by an end-of-file test. *elapsedTicks gets the ticks the
// pass took, from creating the target to closing both files. True when the
// pass copied the whole source (sourceBytes) with every request answered in
// full: no request failed and no read or write delivered less than asked.
static bool TimeCopyPass(bool byBlocks, uint32_t sourceBytes, int32_t* elapsedTicks)
{
    StartStopwatch();
    File source;
    File target;
    CreateFile(&target, kDiskTargetScratchName);
    OpenFile(&source, kDiskSourceScratchName);
    uint8_t byte = 0;  // the byte pass's buffer: a failed read leaves the last byte
    uint16_t asked = byBlocks ? kBlockBytes : 1;
    uint32_t copiedBytes = 0;
    bool shortRead = false;
    for (;;) {
        uint16_t readCount;
        if (byBlocks) {
            readCount = ReadFile(&source, transferBuffer, kBlockBytes);
            WriteFile(&target, transferBuffer, readCount);
        } else {
            readCount = ReadFile(&source, &byte, 1);
            WriteFile(&target, &byte, 1);
        }
        if (readCount < asked) shortRead = true;
        copiedBytes += readCount;
        if (FileAtEnd(&source) || readCount == 0) break;
    }
    CloseFile(&source);
    CloseFile(&target);
    *elapsedTicks = ElapsedTicks();
    // A source cut short by a disk that took its writes without storing
    // them shows here: the end came before its size.
    return TakeFileStatus() == 0 && !shortRead && copiedBytes == sourceBytes;
}

// The rate of a pass, or 0 when it did not copy what it times. A pass that
// did gives at least 1, unless its ticks reach 9 hours (as the distance
// across midnight can for the byte pass).
static int32_t RateOfPass(bool byBlocks, uint16_t blocks, int32_t numerator)
{
    bool sourceWhole = WriteSource(blocks);
    int32_t elapsedTicks;
    bool copiedWhole = TimeCopyPass(byBlocks, (uint32_t)blocks * kBlockBytes, &elapsedTicks);
    return sourceWhole && copiedWhole ? DiskRate(numerator, elapsedTicks) : 0;
}

void ProbeDisk()
{
    SetMeasurementS32(kDiskCapacityOffset, DriveCapacityBytes());  // INT 21h AH=36h
    SetMeasurementS32(kDiskFreeOffset, DriveFreeBytes());

    SetMeasurementS32(kDiskByteRateOffset, RateOfPass(false, kBytePassBlocks, kBytePassNumerator));
    SetMeasurementS32(kDiskBlockRateOffset, RateOfPass(true, kBlockPassBlocks, kBlockPassNumerator));

    // One that stays is named after the save.
    DeleteScratchFile(kDiskSourceScratch);
    DeleteScratchFile(kDiskTargetScratch);
}
