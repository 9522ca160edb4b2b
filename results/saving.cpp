#include "results/saving.h"
#include "state/run_state.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/std_streams.h"
#include "results/result_file.h"
#include "testrun/scratch_files.h"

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

// A dot has its one place, the ninth: DOS refuses a name with two. Letters
// by c | 32, which makes "A" to "Z" into "a" to "z" and no other code.
static char NameCharacter(uint8_t c)
{
    bool kept = (uint8_t)(c - '0') < 10 || (uint8_t)((c | 32) - 'a') < 26;
    return (char)(kept ? c : '_');
}

// The two positions that the generator gives, each from its next value.
// Fields are read by the byte that counts (little-endian): here the high
// byte of vesaVersion and the low byte of diskBlockRate.
static char Position5Character()
{
    return NameCharacter((uint8_t)(RandomBelow(65) + (MeasurementU8(kVesaVersionOffset + 1) & 0x0F)));
}

static char Position12Character()
{
    return NameCharacter((uint8_t)(RandomBelow(97) + (MeasurementU8(kDiskBlockRateOffset) & 0x0F)));
}

void BuildResultName(char* name)
{
    SeedRandom();
    const uint8_t* oem = MeasurementField(kVesaOemNameOffset);
    uint8_t c[12];
    c[0] = (uint8_t)(48 + (MeasurementU8(kDiskCapacityOffset) & 0x0F));
    c[1] = oem[1];
    c[2] = oem[2];
    c[3] = oem[3];
    c[4] = 0;  // position 5, below
    c[5] = (uint8_t)(48 + (MeasurementU8(kXmsTotalKbOffset + 1) & 0x08));
    c[6] = (uint8_t)(48 + MeasurementU8(kDetectedCpuOffset));
    c[7] = (uint8_t)(18 + (MeasurementU8(kHeapFreeOffset) & 0x0F));
    c[8] = 0;  // the dot, below
    c[9] = (uint8_t)(48 + MeasurementU8(kDetectedNpuOffset));
    c[10] = MeasurementU8(kCpuScoreOffset);
    for (int i = 0; i < 12; ++i) name[i] = NameCharacter(c[i]);
    name[4] = Position5Character();
    name[8] = '.';
    name[11] = Position12Character();
    name[12] = 0;
}

void NextResultName(char* name)
{
    name[11] = Position12Character();
    name[4] = Position5Character();
}

static DEFINE_TEXT(kExistsQuestion, "Soubor se stejnym jmenem pro vysledky jiz existuje");
static DEFINE_TEXT(kOverwriteQuestion, "Ma byt prepsan?   A/N ?");

// DOS error 5: the open was refused. A read-only file or a directory has
// the name; any other failure found no file there.
static const uint16_t kAccessDenied = 5;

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

bool SaveResults(char* name)
{
    BuildResultName(name);
    File probeFile;
    bool replace = false;
    for (uint8_t tries = 0;; ++tries) {
        // The existence test: an open with read and write access; nothing
        // is read. The status is its own, not what the probes left.
        TakeFileStatus();
        OpenFile(&probeFile, name);  // INT 21h AH=3Dh, AL=2
        uint16_t status = TakeFileStatus();
        if (status != 0 && status != kAccessDenied) break;  // no file: free
        if (status == 0) {
            // The first name's file is asked about; later ones are taken.
            if (tries == 0 && ConfirmOverwrite(&probeFile)) {
                replace = true;
                break;
            }
            if (tries != 0) CloseFile(&probeFile);  // INT 21h AH=3Eh
        }
        // "N", or a file that may not be replaced (read-only, a directory):
        // the results go under a name no file has. The rename into place
        // refuses a name taken meanwhile, so no other file is replaced.
        if (tries == kFreeNameTries) return false;
        NextResultName(name);
    }
    WriteResultFile(name, replace);
    return true;
}

void ReportSaving(bool saved, const char* name)
{
    WriteReportLine(saved ? "Vysledky ulozeny do souboru " : "Vysledky neulozeny, zadne volne jmeno souboru",
                    saved ? name : "", "");
}
