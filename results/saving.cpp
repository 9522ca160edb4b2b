#include "results/saving.h"
#include "state/run_state.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "results/result_file.h"

uint32_t randomSeed;

void SeedRandom()
{
    TimeOfDay now = DosGetTime();  // INT 21h AH=2Ch
    // DX * 65536 + CX: seconds, hundredths, hours, minutes from the top byte down.
    randomSeed = ((uint32_t)now.seconds << 24) | ((uint32_t)now.hundredths << 16) |
                 ((uint32_t)now.hours << 8) | now.minutes;
}

uint16_t RandomBelow(uint16_t n)
{
    randomSeed = randomSeed * 134775813u + 1;
    // The high 16 bits of the 48-bit product seed * n, without 64-bit
    // arithmetic: (high * n) + ((low * n) >> 16), all shifted by 16.
    uint32_t low = (randomSeed & 0xFFFF) * n;
    uint32_t high = (randomSeed >> 16) * n + (low >> 16);
    return (uint16_t)(high >> 16);
}

static bool IsNameCharacter(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
}

void BuildResultName(char* name)
{
    SeedRandom();
    const uint8_t* oem = MeasurementField(kVesaOemNameOffset);
    uint8_t c[12];
    c[0] = (uint8_t)(48 + (MeasurementS32(kDiskCapacityOffset) & 0x0F));
    c[1] = oem[1];
    c[2] = oem[2];
    c[3] = oem[3];
    c[4] = (uint8_t)(RandomBelow(65) + ((MeasurementU16(kVesaVersionOffset) >> 8) & 0x0F));
    c[5] = (uint8_t)(48 + ((MeasurementU16(kXmsTotalKbOffset) >> 8) & 0x08));
    c[6] = (uint8_t)(48 + MeasurementU8(kDetectedCpuOffset));
    c[7] = (uint8_t)(18 + (MeasurementU16(kHeapFreeOffset) & 0x0F));
    c[8] = '.';
    c[9] = (uint8_t)(48 + MeasurementU8(kDetectedNpuOffset));
    c[10] = (uint8_t)MeasurementS32(kCpuScoreOffset);
    c[11] = (uint8_t)(RandomBelow(97) + (MeasurementS32(kDiskBlockRateOffset) & 0x0F));
    for (int i = 0; i < 12; ++i) name[i] = (char)(IsNameCharacter(c[i]) ? c[i] : '_');
    name[12] = 0;
}

static DEFINE_TEXT(kExistsQuestion, "Soubor se stejnym jmenem pro vysledky jiz existuje");
static DEFINE_TEXT(kOverwriteQuestion, "Ma byt prepsan?   A/N ?");

bool ConfirmOverwrite(File* probeFile)
{
    DiscardPendingKey();
    DrawBanner(40, 11, 15, kExistsQuestion.bytes);
    DrawBanner(40, 13, 14, kOverwriteQuestion.bytes);
    uint8_t answer;
    do {
        // Keys without a character count by the low byte of 256 + scan code.
        answer = (uint8_t)ReadKey();
        if (answer >= 'a' && answer <= 'z') answer = (uint8_t)(answer - 32);
    } while (answer != 'A' && answer != 'N');
    CloseFile(probeFile);
    return answer == 'A';
}

void SaveResults()
{
    char name[13];
    BuildResultName(name);
    TakeFileStatus();  // what the probes left pending
    File probeFile;
    OpenFile(&probeFile, name);  // INT 21h AH=3Dh, AL=2: the existence test
    // A file that did not open with write access counts as absent, and is
    // then never replaced: the save fails and leaves it as it is.
    if (TakeFileStatus() != 0) {
        WriteResultFile(name, false);
        return;
    }
    if (ConfirmOverwrite(&probeFile)) WriteResultFile(name, true);
}
