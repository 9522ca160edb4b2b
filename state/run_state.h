// The program's one global state record and the shared small types.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A length-prefixed CP437 string: a length byte, then that many characters.
// `Text` is its 256-byte storage; `TextRef` points at a length byte.
struct Text {
    uint8_t length;
    uint8_t chars[255];
};
static_assert(sizeof(Text) == 256, "Text is a length byte and 255 characters");
typedef const uint8_t* TextRef;

// The whole record as bytes, so that the characters are reached from the
// length byte within one object.
inline TextRef Ref(const Text& text) { return reinterpret_cast<const uint8_t*>(&text); }
inline uint8_t* Bytes(Text* text) { return reinterpret_cast<uint8_t*>(text); }

// Appends tail to text, as much as fits in 255 characters.
inline void AppendText(Text* text, TextRef tail)
{
    for (uint8_t i = 1; i <= tail[0] && text->length < 255; ++i) text->chars[text->length++] = tail[i];
}

// A text constant laid out as a TextRef reads it: `bytes` is the length
// byte, the characters follow it within the same object.
//   static DEFINE_TEXT(kTitle, "Title");  ...  WriteText(kTitle.bytes);
template <size_t N>
struct TextLiteral {
    static_assert(N >= 1 && N <= 256, "a text holds at most 255 characters");
    uint8_t bytes[1];
    char chars[N];  // with the literal's closing NUL, never read
};
#define DEFINE_TEXT(name, literal) \
    const TextLiteral<sizeof(literal)> name = {{sizeof(literal) - 1}, literal}

// The measured values as the results file carries them: 294 bytes,
// little-endian, unpadded. Fields are reached through the offsets below.
struct MeasurementBlock {
    uint8_t bytes[294];
};
static_assert(sizeof(MeasurementBlock) == 294, "measurement block size");

enum MeasurementOffset {
    kDetectedCpuOffset = 0,      // u8, 0 = 8086/8088, 1 = 80286, 2 = 80386+
    kDetectedNpuOffset = 1,      // u8, coprocessor class
    kXmsTotalKbOffset = 2,       // u16
    kXmsLargestKbOffset = 4,     // u16
    kBaseMemoryKbOffset = 6,     // u16
    kHeapFreeOffset = 8,         // u16, bytes
    kHeapLargestOffset = 10,     // u16, bytes
    kVideoMemoryKbOffset = 12,   // s32
    kVesaOemNameOffset = 16,     // length byte + 255 bytes
    kVesaVersionOffset = 272,    // u16, major in the high byte
    kDiskCapacityOffset = 274,   // s32, bytes
    kDiskFreeOffset = 278,       // s32, bytes
    kDiskByteRateOffset = 282,   // s32, bytes per second
    kDiskBlockRateOffset = 286,  // s32, bytes per second
    kCpuScoreOffset = 290,       // s32, units
};
const uint16_t kMeasurementBlockSize = 294;
static_assert(kCpuScoreOffset + 4 == kMeasurementBlockSize, "last field ends the block");
static_assert(kVesaOemNameOffset + 256 == kVesaVersionOffset, "OEM name is 256 bytes");

inline uint16_t LoadU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline void StoreU16(uint8_t* p, uint16_t value)
{
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(value >> (8 * i));
}

enum RunMode { kUsageRun = 0, kTestRun = 1, kViewRun = 2 };

struct RunState {
    uint8_t selectedCpuClass;     // 1 to 4, chosen in the menu
    Text machineDescription;      // at most 254 characters are ever kept
    uint32_t stopwatchStart;      // ticks noted by StartStopwatch
    uint8_t runMode;              // a RunMode
    uint8_t vesaScratch[256];     // buffer handed to the video BIOS
    uint8_t vesaModeFlags[256];   // byte i: VESA mode 100h + i supported
    uint8_t cursorColumn;
    uint8_t cursorRow;
    uint8_t textAttribute;
    MeasurementBlock measurements;
    uint8_t scratchFilesLeft;     // ScratchFile bits: scratch files a delete left on the disk
};

// Zero at start-up, as every static object is.
extern RunState runState;

// Processor class from the start-up FLAGS test: 0 = 8086/8088, 1 = 80286,
// 2 = 80386 or later. Not part of RunState.
extern uint8_t startupCpuClass;

// Measurement field accessors.
inline uint8_t* MeasurementField(uint16_t offset) { return runState.measurements.bytes + offset; }
inline uint8_t MeasurementU8(uint16_t offset) { return runState.measurements.bytes[offset]; }
inline uint16_t MeasurementU16(uint16_t offset) { return LoadU16(MeasurementField(offset)); }
inline int32_t MeasurementS32(uint16_t offset) { return (int32_t)LoadU32(MeasurementField(offset)); }
inline void SetMeasurementU8(uint16_t offset, uint8_t value) { runState.measurements.bytes[offset] = value; }
inline void SetMeasurementU16(uint16_t offset, uint16_t value) { StoreU16(MeasurementField(offset), value); }
inline void SetMeasurementS32(uint16_t offset, int32_t value) { StoreU32(MeasurementField(offset), (uint32_t)value); }
