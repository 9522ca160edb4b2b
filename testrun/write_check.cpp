#include "testrun/write_check.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/drive_space.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testrun/scratch_files.h"

// 12 MB, although the message speaks of 10 MB. Worked out in 32 bits: in
// the DOS build's 16-bit int, 12 * 1024 * 1024 is 0.
static const int32_t kRequiredFreeBytes = (int32_t)12 * 1024 * 1024;
static const uint8_t kScratchContent[] = {'P', 'O', 'K', 'U', 'S', '!'};
static DEFINE_TEXT(kTooLittleSpace, "Na disku je mene nez 10 MB mista!");
static DEFINE_TEXT(kCannotWrite, "Nelze zapisovat na disk!");

void FailNoWrite()
{
    DiscardPendingKey();
    DrawBanner(40, 12, 4, kCannotWrite.bytes);
    // Below the message, where the shell goes on after the end: the scratch
    // file, when its delete left it on the disk.
    SetCursor(0, 14);
    ReportScratchFilesLeft();
    WaitUntilKeyPressed();
    ExitProcess(2);
}

// The scratch file was made but could not be written whole or closed: it is
// closed (a DOS file is never deleted while open) and deleted, so that no
// empty file is left; a delete that fails leaves it, and names it.
KORVANEK_NORETURN static void RemoveScratchAndFail(File* scratch)
{
    if (scratch->isOpen) CloseFile(scratch);  // INT 21h AH=3Eh
    DeleteScratchFile(kWriteCheckScratch);    // INT 21h AH=41h
    FailNoWrite();
}

void CheckWriteAccess()
{
    // INT 21h AH=36h; -1 for an invalid drive is below the threshold too.
    if (DriveFreeBytes() < kRequiredFreeBytes) {
        DrawBanner(40, 12, 4, kTooLittleSpace.bytes);
        ExitProcess(1);
    }
    TakeFileStatus();
    File scratch;
    // A create that fails made nothing of ours (a read-only file of that
    // name stays as it was).
    CreateFile(&scratch, kWriteCheckScratchName);  // INT 21h AH=3Ch
    if (TakeFileStatus() != 0) FailNoWrite();
    WriteFile(&scratch, kScratchContent, sizeof kScratchContent);  // INT 21h AH=40h
    if (TakeFileStatus() != 0) RemoveScratchAndFail(&scratch);
    CloseFile(&scratch);  // INT 21h AH=3Eh
    if (TakeFileStatus() != 0) RemoveScratchAndFail(&scratch);
    if (DeleteScratchFile(kWriteCheckScratch) != 0) FailNoWrite();  // INT 21h AH=41h
}
