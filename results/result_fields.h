// The results file's fields by name, the names of their codes and the
// viewer's labels and units: defined once here, for the viewer on the PC and
// for the report that puts many results files side by side.
#pragma once
#include <stdint.h>
#include "state/run_state.h"
#include "results/result_file.h"

// ---- the file layout --------------------------------------------------------

// Where the four sections start in the file of kResultFileSize bytes.
const uint16_t kSelectedCpuClassFileOffset = 0;
const uint16_t kMachineDescriptionFileOffset = 1;  // length byte, then 254 characters
const uint16_t kVesaModeFlagsFileOffset = 256;     // byte i: mode 100h + i
const uint16_t kMeasurementsFileOffset = 512;      // the MeasurementBlock

enum ResultFieldType {
    kUnsigned8Field,
    kUnsigned16Field,
    kSigned32Field,
    kDescriptionField,  // length byte and 254 character bytes
    kOemNameField,      // length byte and 255 stored bytes
    kModeFlagsField,    // 256 flag bytes, non-zero for a supported mode
};

// One field of the file: its name in the layout, where it starts in the file
// and, for a class code, the names of codes firstCode to firstCode + nameCount - 1.
struct ResultField {
    const char* name;  // NUL-terminated
    uint16_t fileOffset;
    uint8_t type;  // a ResultFieldType
    const TextRef* codeNames;
    uint8_t firstCode;
    uint8_t nameCount;
};

// Every field in file order: selectedCpuClass, machineDescription,
// vesaModeFlags, then the measurement block from detectedCpu to cpuScore.
const uint8_t kResultFieldCount = 18;
extern const ResultField kResultFields[kResultFieldCount];

// ---- names of the codes -----------------------------------------------------

DEFINE_TEXT(kClass1, "80286 a nizsi");
DEFINE_TEXT(kClass2, "80386 SX/DX");
DEFINE_TEXT(kClass3, "80486 SX/DX/OVDR");
DEFINE_TEXT(kClass4, "Pentium 1-4");
// selectedCpuClass 1 to 4
static const TextRef kChosenCpuNames[4] = {kClass1.bytes, kClass2.bytes, kClass3.bytes, kClass4.bytes};

DEFINE_TEXT(kCpu0, "8086/8088");
DEFINE_TEXT(kCpu1, "80286");
DEFINE_TEXT(kCpu2, "80386 a vyssi");
// detectedCpu 0 to 2
static const TextRef kDetectedCpuNames[3] = {kCpu0.bytes, kCpu1.bytes, kCpu2.bytes};

DEFINE_TEXT(kNpu0, "8087");
DEFINE_TEXT(kNpu1, "80287");
DEFINE_TEXT(kNpu2, "80387 a vyssi");
// detectedNpu 0 to 2
static const TextRef kDetectedNpuNames[3] = {kNpu0.bytes, kNpu1.bytes, kNpu2.bytes};
// detectedNpu 3, no coprocessor: the viewer shows no name for it, as for
// every code past its names; the report names it.
const uint8_t kNoNpuCode = 3;
DEFINE_TEXT(kNoNpuReportName, "zadny");

// The seventeen standard VESA modes the viewer shows, in its order.
struct ModeLine {
    uint8_t flagIndex;
    const char* name;  // NUL-terminated
};
const uint8_t kStandardModeCount = 17;
extern const ModeLine kModeLines[kStandardModeCount];

// ---- the viewer's texts -----------------------------------------------------

DEFINE_TEXT(kTitle, "Vysledky mereni: ");

// Units, each joined to its number after a space.
DEFINE_TEXT(kKb, " kB");
DEFINE_TEXT(kMb, " MB");
DEFINE_TEXT(kBytesPerSecond, " B/s");
DEFINE_TEXT(kUnits, " jednotek");

// The value lines' labels, each ending in ": " as drawn.
DEFINE_TEXT(kChosenCpuLabel, "Udany typ CPU: ");
DEFINE_TEXT(kDetectedCpuLabel, "Zjisteny typ CPU: ");
DEFINE_TEXT(kDetectedNpuLabel, "Zjisteny typ NPU: ");
DEFINE_TEXT(kXmsTotalLabel, "Velikost pameti XMS: ");
DEFINE_TEXT(kXmsLargestLabel, "Nejvetsi blok pameti XMS: ");
DEFINE_TEXT(kBaseMemoryLabel, "Velikost konvencni pameti: ");
DEFINE_TEXT(kHeapFreeLabel, "Volna konvencni pamet: ");
DEFINE_TEXT(kHeapLargestLabel, "Nejvetsi blok konvencni RAM: ");
DEFINE_TEXT(kCapacityLabel, "Kapacita aktualniho disku: ");
DEFINE_TEXT(kFreeLabel, "Volne misto na HDD: ");
DEFINE_TEXT(kByteRateLabel, "Prenosova rychlost HDD po bytech: ");
DEFINE_TEXT(kBlockRateLabel, "Prenosova rychlost HDD po KB: ");
DEFINE_TEXT(kCpuScoreLabel, "Vykon hlavniho procesoru: ");
DEFINE_TEXT(kOemLabel, "Vyrobce VGA / BIOS: ");
DEFINE_TEXT(kVersionLabel, "Verze VESA BIOSu: ");
DEFINE_TEXT(kVideoMemoryLabel, "Velikost VRAM: ");
// The heading of the mode list, above kModeLines.
DEFINE_TEXT(kModesTitle, "Video rezimy VESA:");

// Whole megabytes, truncated toward zero like two divisions by 1024.
inline int32_t Megabytes(int32_t bytes) { return bytes / 1024 / 1024; }
