#include "results/viewer.h"
#include "console/banner.h"
#include "console/console.h"
#include "results/result_fields.h"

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
    for (uint8_t i = 0; i < kStandardModeCount; ++i) {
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
