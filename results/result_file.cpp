#include "results/result_file.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/drive_space.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testrun/scratch_files.h"

// The description section is the length byte and character positions 1 to
// 254; the 255th position has no place in the file.
static const uint16_t kDescriptionSectionBytes = 255;

static DEFINE_TEXT(kCannotSave, "Vysledky nelze ulozit na disk!");

// The new file is written under this name in the current directory and put
// under the results name only once it is whole. A results name has its dot
// ninth, so it is never this one.
static const char kScratchName[] = "results.tmp";

// The run ends with the red message and exit code 2 instead of a silent
// success. The scratch file goes when this run created it, unless it holds
// the only copy of the results (the old file already deleted).
KORVANEK_NORETURN static void FailSave(bool removeScratch)
{
    if (removeScratch) DeleteFile(kScratchName);  // INT 21h AH=41h
    ResetTextMode();
    DiscardPendingKey();
    SetTextColor(7, 0, 0);  // the banner takes its background from here
    DrawBanner(40, 12, 4, kCannotSave.bytes);
    ReadKey();
    ResetTextMode();
    ReportScratchFilesLeft();
    ExitProcess(2);
}

// Moves the four sections between the file and runState, one request each
// (INT 21h AH=40h or AH=3Fh); returns the bytes moved.
static uint16_t TransferSections(File* file, bool toFile)
{
    struct Section {
        void* bytes;
        uint16_t size;
    } sections[4] = {
        {&runState.selectedCpuClass, 1},
        {&runState.machineDescription, kDescriptionSectionBytes},
        {runState.vesaModeFlags, sizeof runState.vesaModeFlags},
        {runState.measurements.bytes, sizeof runState.measurements.bytes},
    };
    uint16_t moved = 0;
    for (int i = 0; i < 4; ++i) {
        const Section& section = sections[i];
        moved += toFile ? WriteFile(file, section.bytes, section.size) : ReadFile(file, section.bytes, section.size);
    }
    return moved;
}

void WriteResultFile(const char* name, bool replaceExisting)
{
    // A drive that says it has no room for the file is not written: DOSBox's
    // FAT code would take a new file's bytes on a full disk as if stored.
    if (DriveFreeBytes() < kResultFileSize) FailSave(false);  // INT 21h AH=36h
    TakeFileStatus();
    File file;
    CreateFile(&file, kScratchName);  // INT 21h AH=3Ch; refuses a read-only one
    bool created = file.isOpen;
    uint16_t written = TransferSections(&file, true);
    // On the disk before it takes the results name, so that a power cut
    // cannot leave an empty file under that name.
    CommitFile(&file);  // INT 21h AH=68h
    CloseFile(&file);   // INT 21h AH=3Eh
    if (TakeFileStatus() != 0 || written != kResultFileSize) FailSave(created);
    // Only a file the caller found writable is replaced; otherwise the
    // rename refuses any file of that name, as DOS does.
    bool oldDeleted = false;
    if (replaceExisting)
        oldDeleted = ReplaceFile(kScratchName, name);  // INT 21h AH=41h, then AH=56h
    else
        RenameFile(kScratchName, name);  // INT 21h AH=56h
    if (TakeFileStatus() != 0) FailSave(!oldDeleted);
    // The save counts as done once the new name is on the disk too. When it
    // cannot be put there, the new file stands under its name all the same
    // (results.tmp is gone) and the run says that the save failed.
    CommitDirectory();  // INT 21h AH=0Dh
    if (TakeFileStatus() != 0) FailSave(false);
}

static DEFINE_TEXT(kMessageStart, "Soubor ");
static DEFINE_TEXT(kNotFoundSuffix, " nelze nalezt...");
static DEFINE_TEXT(kWrongSizeSuffix, " ma nespravnou velikost!");
static DEFINE_TEXT(kUnreadableSuffix, " nelze precist!");

KORVANEK_NORETURN static void FailLoad(TextRef name, TextRef suffix)
{
    DiscardPendingKey();
    Text message;
    message.length = 0;
    AppendText(&message, kMessageStart.bytes);
    AppendText(&message, name);
    AppendText(&message, suffix);
    DrawBanner(40, 12, 4, Ref(message));
    ReadKey();
    ResetTextMode();
    ExitProcess(2);
}

void ReportResultFileMissing(TextRef name)
{
    FailLoad(name, kNotFoundSuffix.bytes);
}

void LoadResultFile(TextRef name)
{
    char fileName[256];
    for (uint8_t i = 0; i < name[0]; ++i) fileName[i] = (char)name[i + 1];
    fileName[name[0]] = 0;

    TakeFileStatus();
    File file;
    // Read access only: a results file on a write-protected floppy, a CD or
    // with the read-only attribute is shown.
    OpenFileForReading(&file, fileName);  // INT 21h AH=3Dh, AL=0
    if (TakeFileStatus() != 0) ReportResultFileMissing(name);
    // The file is not closed on this path: ending the program releases it.
    if (FileSize(&file) != kResultFileSize) FailLoad(name, kWrongSizeSuffix.bytes);  // INT 21h AH=42h
    uint16_t read = TransferSections(&file, false);
    // A read fault is reported rather than shown as figures that were never read.
    if (TakeFileStatus() != 0 || read != kResultFileSize) FailLoad(name, kUnreadableSuffix.bytes);
    CloseFile(&file);
}
