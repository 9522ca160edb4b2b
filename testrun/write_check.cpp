#include "testrun/write_check.h"
#include "console/banner.h"
#include "console/console.h"
#include "platform/drive_space.h"
#include "platform/files.h"
#include "platform/process.h"

// 12 MB, although the message speaks of 10 MB.
static const int32_t kRequiredFreeBytes = 12 * 1024 * 1024;
static const char kScratchName[] = "testrwd.tmp";
static const uint8_t kScratchContent[] = {'P', 'O', 'K', 'U', 'S', '!'};
static DEFINE_TEXT(kTooLittleSpace, "Na disku je mene nez 10 MB mista!");
static DEFINE_TEXT(kCannotWrite, "Nelze zapisovat na disk!");

void FailNoWrite()
{
    DiscardPendingKey();
    DrawBanner(40, 12, 4, kCannotWrite.bytes);
    WaitUntilKeyPressed();
    ExitProcess(2);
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
    CreateFile(&scratch, kScratchName);  // INT 21h AH=3Ch
    if (TakeFileStatus() != 0) FailNoWrite();
    WriteFile(&scratch, kScratchContent, sizeof kScratchContent);  // INT 21h AH=40h
    if (TakeFileStatus() != 0) FailNoWrite();
    CloseFile(&scratch);  // INT 21h AH=3Eh
    if (TakeFileStatus() != 0) FailNoWrite();
    DeleteFile(kScratchName);  // INT 21h AH=41h
    if (TakeFileStatus() != 0) FailNoWrite();
}
