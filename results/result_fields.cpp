#include "results/result_fields.h"

static const uint16_t kBlock = kMeasurementsFileOffset;

const ModeLine kModeLines[kStandardModeCount] = {
    {0, "640x400x256"},   {1, "640x480x256"},    {2, "800x600x16"},     {3, "800x600x256"},
    {4, "1024x768x16"},   {5, "1024x768x256"},   {6, "1280x1024x16"},   {7, "1280x1024x256"},
    {13, "320x200x32K"},  {14, "320x200x64K"},   {15, "320x200x16.7M"}, {16, "640x480x32K"},
    {17, "640x480x64K"},  {18, "640x480x16.7M"}, {19, "800x600x32K"},   {20, "800x600x64K"},
    {21, "800x600x16.7M"},
};

const ResultField kResultFields[kResultFieldCount] = {
    {"selectedCpuClass", kSelectedCpuClassFileOffset, kUnsigned8Field, kChosenCpuNames, 1, 4},
    {"machineDescription", kMachineDescriptionFileOffset, kDescriptionField, nullptr, 0, 0},
    {"vesaModeFlags", kVesaModeFlagsFileOffset, kModeFlagsField, nullptr, 0, 0},
    {"detectedCpu", kBlock + kDetectedCpuOffset, kUnsigned8Field, kDetectedCpuNames, 0, 3},
    {"detectedNpu", kBlock + kDetectedNpuOffset, kUnsigned8Field, kDetectedNpuNames, 0, 3},
    {"xmsTotalKb", kBlock + kXmsTotalKbOffset, kUnsigned16Field, nullptr, 0, 0},
    {"xmsLargestKb", kBlock + kXmsLargestKbOffset, kUnsigned16Field, nullptr, 0, 0},
    {"baseMemoryKb", kBlock + kBaseMemoryKbOffset, kUnsigned16Field, nullptr, 0, 0},
    {"heapFree", kBlock + kHeapFreeOffset, kUnsigned16Field, nullptr, 0, 0},
    {"heapLargest", kBlock + kHeapLargestOffset, kUnsigned16Field, nullptr, 0, 0},
    {"videoMemoryKb", kBlock + kVideoMemoryKbOffset, kSigned32Field, nullptr, 0, 0},
    {"vesaOemName", kBlock + kVesaOemNameOffset, kOemNameField, nullptr, 0, 0},
    {"vesaVersion", kBlock + kVesaVersionOffset, kUnsigned16Field, nullptr, 0, 0},
    {"diskCapacity", kBlock + kDiskCapacityOffset, kSigned32Field, nullptr, 0, 0},
    {"diskFree", kBlock + kDiskFreeOffset, kSigned32Field, nullptr, 0, 0},
    {"diskByteRate", kBlock + kDiskByteRateOffset, kSigned32Field, nullptr, 0, 0},
    {"diskBlockRate", kBlock + kDiskBlockRateOffset, kSigned32Field, nullptr, 0, 0},
    {"cpuScore", kBlock + kCpuScoreOffset, kSigned32Field, nullptr, 0, 0},
};

// The sections follow one another as RunState holds them, and the block ends the file.
static_assert(kMachineDescriptionFileOffset == kSelectedCpuClassFileOffset + sizeof runState.selectedCpuClass,
              "description follows the class");
static_assert(kVesaModeFlagsFileOffset == kMachineDescriptionFileOffset + sizeof runState.machineDescription - 1,
              "the description section leaves out the storage's last byte");
static_assert(kMeasurementsFileOffset == kVesaModeFlagsFileOffset + sizeof runState.vesaModeFlags,
              "the block follows the flags");
static_assert(kMeasurementsFileOffset + kMeasurementBlockSize == kResultFileSize, "the block ends the file");
