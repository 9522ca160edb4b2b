// The results file's fields by name, the names of their codes and the
// viewer's labels and units: defined once here, for the viewer on the PC and
// for the report that puts many results files side by side.
#pragma once
#include <stdint.h>
#include "app/run_state.h"
#include "results/result_file.h"

// ---- the file layout --------------------------------------------------------

// Where the four sections start in the file of kResultFileSize bytes.
const uint16_t kSelectedCpuClassFileOffset = 0;
const uint16_t kMachineDescriptionFileOffset = 1;  // length byte, then 254 characters
const uint16_t kVesaModeFlagsFileOffset = 256;     // byte i: mode 100h + i
const uint16_t kMeasurementsFileOffset = 512;      // the MeasurementBlock

enum ResultFieldType : uint8_t {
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

inline constexpr TextLiteral kClass1("80286 a nizsi");
inline constexpr TextLiteral kClass2("80386 SX/DX");
inline constexpr TextLiteral kClass3("80486 SX/DX/OVDR");
inline constexpr TextLiteral kClass4("Pentium 1-4");
// selectedCpuClass 1 to 4
inline constexpr TextRef kChosenCpuNames[4] = {kClass1.bytes, kClass2.bytes, kClass3.bytes, kClass4.bytes};

inline constexpr TextLiteral kCpu0("8086/8088");
inline constexpr TextLiteral kCpu1("80286");
inline constexpr TextLiteral kCpu2("80386 a vyssi");
// detectedCpu 0 to 2
inline constexpr TextRef kDetectedCpuNames[3] = {kCpu0.bytes, kCpu1.bytes, kCpu2.bytes};

inline constexpr TextLiteral kNpu0("8087");
inline constexpr TextLiteral kNpu1("80287");
inline constexpr TextLiteral kNpu2("80387 a vyssi");
// detectedNpu 0 to 2
inline constexpr TextRef kDetectedNpuNames[3] = {kNpu0.bytes, kNpu1.bytes, kNpu2.bytes};

// The seventeen standard VESA modes the viewer shows, in its order.
struct ModeLine {
    uint8_t flagIndex;
    const char* name;  // NUL-terminated
};
const uint8_t kStandardModeCount = 17;
inline constexpr ModeLine kModeLines[kStandardModeCount] = {
    {0, "640x400x256"},   {1, "640x480x256"},    {2, "800x600x16"},     {3, "800x600x256"},
    {4, "1024x768x16"},   {5, "1024x768x256"},   {6, "1280x1024x16"},   {7, "1280x1024x256"},
    {13, "320x200x32K"},  {14, "320x200x64K"},   {15, "320x200x16.7M"}, {16, "640x480x32K"},
    {17, "640x480x64K"},  {18, "640x480x16.7M"}, {19, "800x600x32K"},   {20, "800x600x64K"},
    {21, "800x600x16.7M"},
};

// ---- the viewer's texts -----------------------------------------------------

inline constexpr TextLiteral kTitle("Vysledky mereni: ");

// Units, each joined to its number after a space.
inline constexpr TextLiteral kKb(" kB");
inline constexpr TextLiteral kMb(" MB");
inline constexpr TextLiteral kBytesPerSecond(" B/s");
inline constexpr TextLiteral kUnits(" jednotek");

// The value lines' labels, each ending in ": " as drawn.
inline constexpr TextLiteral kChosenCpuLabel("Udany typ CPU: ");
inline constexpr TextLiteral kDetectedCpuLabel("Zjisteny typ CPU: ");
inline constexpr TextLiteral kDetectedNpuLabel("Zjisteny typ NPU: ");
inline constexpr TextLiteral kXmsTotalLabel("Velikost pameti XMS: ");
inline constexpr TextLiteral kXmsLargestLabel("Nejvetsi blok pameti XMS: ");
inline constexpr TextLiteral kBaseMemoryLabel("Velikost konvencni pameti: ");
inline constexpr TextLiteral kHeapFreeLabel("Volna konvencni pamet: ");
inline constexpr TextLiteral kHeapLargestLabel("Nejvetsi blok konvencni RAM: ");
inline constexpr TextLiteral kCapacityLabel("Kapacita aktualniho disku: ");
inline constexpr TextLiteral kFreeLabel("Volne misto na HDD: ");
inline constexpr TextLiteral kByteRateLabel("Prenosova rychlost HDD po bytech: ");
inline constexpr TextLiteral kBlockRateLabel("Prenosova rychlost HDD po KB: ");
inline constexpr TextLiteral kCpuScoreLabel("Vykon hlavniho procesoru: ");
inline constexpr TextLiteral kOemLabel("Vyrobce VGA / BIOS: ");
inline constexpr TextLiteral kVersionLabel("Verze VESA BIOSu: ");
inline constexpr TextLiteral kVideoMemoryLabel("Velikost VRAM: ");
// The heading of the mode list, above kModeLines.
inline constexpr TextLiteral kModesTitle("Video rezimy VESA:");

// Whole megabytes, truncated toward zero like two divisions by 1024.
inline int32_t Megabytes(int32_t bytes) { return bytes / 1024 / 1024; }
