#include "probes/disk_probe.h"
#include "state/run_state.h"
#include "platform/drive_space.h"
#include "platform/files.h"
#include "probes/stopwatch.h"

static const char kSourceName[] = "infiled.tmp";
static const char kTargetName[] = "outfiled.tmp";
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

static void WriteSource(uint16_t blocks)
{
    File source;
    CreateFile(&source, kSourceName);
    for (uint32_t block = 0; block < blocks; ++block) WriteFile(&source, transferBuffer, kBlockBytes);
    CloseFile(&source);
}

// Copies the source to the target one byte or one block per request, each
// step followed by an end-of-file test; returns the ticks the pass took,
// from creating the target to closing both files.
static int32_t TimeCopyPass(bool byBlocks)
{
    StartStopwatch();
    File source;
    File target;
    CreateFile(&target, kTargetName);
    OpenFile(&source, kSourceName);
    uint8_t byte = 0;  // the byte pass's buffer: a failed read leaves the last byte
    for (;;) {
        uint16_t readCount;
        if (byBlocks) {
            readCount = ReadFile(&source, transferBuffer, kBlockBytes);
            WriteFile(&target, transferBuffer, readCount);
        } else {
            readCount = ReadFile(&source, &byte, 1);
            WriteFile(&target, &byte, 1);
        }
        if (FileAtEnd(&source) || readCount == 0) break;
    }
    CloseFile(&source);
    CloseFile(&target);
    return ElapsedTicks();
}

void ProbeDisk()
{
    SetMeasurementS32(kDiskCapacityOffset, DriveCapacityBytes());  // INT 21h AH=36h
    SetMeasurementS32(kDiskFreeOffset, DriveFreeBytes());

    WriteSource(kBytePassBlocks);
    SetMeasurementS32(kDiskByteRateOffset, DiskRate(kBytePassNumerator, TimeCopyPass(false)));

    WriteSource(kBlockPassBlocks);
    SetMeasurementS32(kDiskBlockRateOffset, DiskRate(kBlockPassNumerator, TimeCopyPass(true)));

    DeleteFile(kSourceName);
    DeleteFile(kTargetName);
}
