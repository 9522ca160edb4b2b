#include "results/viewer.h"
#include "console/banner.h"
#include "console/console.h"

void FormatNumber(int32_t value, Text* text)
{
    // Work on the magnitude as unsigned, so INT32_MIN keeps all its digits.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    uint8_t digits[10];
    uint8_t count = 0;
    do {
        digits[count++] = (uint8_t)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    text->length = 0;
    if (value < 0) text->chars[text->length++] = '-';
    while (count > 0) text->chars[text->length++] = digits[--count];
}

static void AppendNumber(Text* text, int32_t value)
{
    Text number;
    FormatNumber(value, &number);
    AppendText(text, Ref(number));
}

static const uint8_t kLabelColour = 7;
static const uint8_t kValueColour = 15;

static void WriteLabel(uint8_t column, uint8_t row, TextRef label)
{
    SetCursor(column, row);
    SetTextColor(kLabelColour, 0, 0);
    WriteText(label);
    SetTextColor(kValueColour, 0, 0);
}

// A label, then a number with its unit in white.
static void WriteValueLine(uint8_t column, uint8_t row, TextRef label, int32_t value, TextRef unit)
{
    WriteLabel(column, row, label);
    Text valueText;
    FormatNumber(value, &valueText);
    AppendText(&valueText, unit);
    WriteText(Ref(valueText));
}

// A label, then the name of a code, or nothing for a code without a name.
static void WriteNamedLine(uint8_t row, TextRef label, uint8_t code, const TextRef* names, uint8_t nameCount)
{
    WriteLabel(2, row, label);
    if (code < nameCount) WriteText(names[code]);
}

static const TextLiteral kTitle("Vysledky mereni: ");
static const TextLiteral kKb(" kB");
static const TextLiteral kMb(" MB");
static const TextLiteral kBytesPerSecond(" B/s");
static const TextLiteral kUnits(" jednotek");

static const TextLiteral kChosenCpuLabel("Udany typ CPU: ");
static const TextLiteral kClass1("80286 a nizsi");
static const TextLiteral kClass2("80386 SX/DX");
static const TextLiteral kClass3("80486 SX/DX/OVDR");
static const TextLiteral kClass4("Pentium 1-4");
static const TextRef kChosenCpuNames[] = {kClass1.bytes, kClass2.bytes, kClass3.bytes, kClass4.bytes};

static const TextLiteral kDetectedCpuLabel("Zjisteny typ CPU: ");
static const TextLiteral kCpu0("8086/8088");
static const TextLiteral kCpu1("80286");
static const TextLiteral kCpu2("80386 a vyssi");
static const TextRef kDetectedCpuNames[] = {kCpu0.bytes, kCpu1.bytes, kCpu2.bytes};

static const TextLiteral kDetectedNpuLabel("Zjisteny typ NPU: ");
static const TextLiteral kNpu0("8087");
static const TextLiteral kNpu1("80287");
static const TextLiteral kNpu2("80387 a vyssi");
static const TextRef kDetectedNpuNames[] = {kNpu0.bytes, kNpu1.bytes, kNpu2.bytes};

static const TextLiteral kXmsTotalLabel("Velikost pameti XMS: ");
static const TextLiteral kXmsLargestLabel("Nejvetsi blok pameti XMS: ");
static const TextLiteral kBaseMemoryLabel("Velikost konvencni pameti: ");
static const TextLiteral kHeapFreeLabel("Volna konvencni pamet: ");
static const TextLiteral kHeapLargestLabel("Nejvetsi blok konvencni RAM: ");
static const TextLiteral kCapacityLabel("Kapacita aktualniho disku: ");
static const TextLiteral kFreeLabel("Volne misto na HDD: ");
static const TextLiteral kByteRateLabel("Prenosova rychlost HDD po bytech: ");
static const TextLiteral kBlockRateLabel("Prenosova rychlost HDD po KB: ");
static const TextLiteral kCpuScoreLabel("Vykon hlavniho procesoru: ");
static const TextLiteral kOemLabel("Vyrobce VGA / BIOS: ");
static const TextLiteral kVersionLabel("Verze VESA BIOSu: ");
static const TextLiteral kVideoMemoryLabel("Velikost VRAM: ");
static const TextLiteral kModesTitle("Video rezimy VESA:");

struct ModeLine {
    uint8_t flagIndex;
    const char* name;  // NUL-terminated
};

static const ModeLine kModeLines[17] = {
    {0, "640x400x256"},   {1, "640x480x256"},    {2, "800x600x16"},     {3, "800x600x256"},
    {4, "1024x768x16"},   {5, "1024x768x256"},   {6, "1280x1024x16"},   {7, "1280x1024x256"},
    {13, "320x200x32K"},  {14, "320x200x64K"},   {15, "320x200x16.7M"}, {16, "640x480x32K"},
    {17, "640x480x64K"},  {18, "640x480x16.7M"}, {19, "800x600x32K"},   {20, "800x600x64K"},
    {21, "800x600x16.7M"},
};

// Whole megabytes, truncated toward zero like two divisions by 1024.
static int32_t Megabytes(int32_t bytes) { return bytes / 1024 / 1024; }

void ShowResults()
{
    DiscardPendingKey();
    ClearScreen();

    Text title;
    title.length = 0;
    AppendText(&title, kTitle.bytes);
    AppendText(&title, Ref(runState.machineDescription));
    DrawBanner(40, 2, 1, Ref(title));

    WriteNamedLine(4, kChosenCpuLabel.bytes, (uint8_t)(runState.selectedCpuClass - 1), kChosenCpuNames, 4);
    WriteNamedLine(5, kDetectedCpuLabel.bytes, MeasurementU8(kDetectedCpuOffset), kDetectedCpuNames, 3);
    WriteNamedLine(6, kDetectedNpuLabel.bytes, MeasurementU8(kDetectedNpuOffset), kDetectedNpuNames, 3);
    WriteValueLine(2, 8, kXmsTotalLabel.bytes, MeasurementU16(kXmsTotalKbOffset), kKb.bytes);
    WriteValueLine(2, 9, kXmsLargestLabel.bytes, MeasurementU16(kXmsLargestKbOffset), kKb.bytes);
    WriteValueLine(2, 10, kBaseMemoryLabel.bytes, MeasurementU16(kBaseMemoryKbOffset), kKb.bytes);
    WriteValueLine(2, 11, kHeapFreeLabel.bytes, MeasurementU16(kHeapFreeOffset) >> 10, kKb.bytes);
    WriteValueLine(2, 12, kHeapLargestLabel.bytes, MeasurementU16(kHeapLargestOffset) >> 10, kKb.bytes);
    WriteValueLine(2, 14, kCapacityLabel.bytes, Megabytes(MeasurementS32(kDiskCapacityOffset)), kMb.bytes);
    WriteValueLine(2, 15, kFreeLabel.bytes, Megabytes(MeasurementS32(kDiskFreeOffset)), kMb.bytes);
    WriteValueLine(2, 17, kByteRateLabel.bytes, MeasurementS32(kDiskByteRateOffset), kBytesPerSecond.bytes);
    WriteValueLine(2, 18, kBlockRateLabel.bytes, MeasurementS32(kDiskBlockRateOffset), kBytesPerSecond.bytes);
    WriteValueLine(2, 20, kCpuScoreLabel.bytes, MeasurementS32(kCpuScoreOffset), kUnits.bytes);

    // Fifty stored OEM bytes, whatever the length byte says, one at a time.
    WriteLabel(2, 22, kOemLabel.bytes);
    const uint8_t* oem = MeasurementField(kVesaOemNameOffset);
    for (uint8_t i = 1; i <= 50; ++i) {
        uint8_t one[2] = {1, oem[i]};
        WriteText(one);
    }

    uint16_t version = MeasurementU16(kVesaVersionOffset);
    WriteLabel(2, 23, kVersionLabel.bytes);
    Text versionText;
    FormatNumber(version >> 8, &versionText);
    versionText.chars[versionText.length++] = '.';
    AppendNumber(&versionText, version & 0xFF);
    WriteText(Ref(versionText));
    WriteValueLine(50, 23, kVideoMemoryLabel.bytes, MeasurementS32(kVideoMemoryKbOffset), kKb.bytes);

    SetTextColor(kLabelColour, 0, 0);
    SetCursor(49, 4);
    WriteText(kModesTitle.bytes);
    for (uint8_t i = 0; i < 17; ++i) {
        const ModeLine& mode = kModeLines[i];
        SetTextColor(runState.vesaModeFlags[mode.flagIndex] != 0 ? 2 : 4, 0, 0);
        SetCursor(50, (uint8_t)(5 + i));
        Text name;
        name.length = 0;
        while (mode.name[name.length] != 0) {
            name.chars[name.length] = (uint8_t)mode.name[name.length];
            ++name.length;
        }
        WriteText(Ref(name));
    }
    WaitUntilKeyPressed();
}
