// DosReplaceFile the way DOS must do it, for the DOS program and the
// simulated PC alike: DOS has no request that replaces a file, and AH=56h
// refuses a name that exists.
#pragma once
#include <stdint.h>
#include "platform/dos_files.h"

// Deletes `to` (a missing `to` is no failure), then renames `from` to it.
// Between the two, the new file alone is complete, under its own name.
inline uint16_t ReplaceByDeleteAndRename(const char* from, const char* to, bool* targetDeleted)
{
    const uint16_t kFileNotFound = 2;
    *targetDeleted = false;
    uint16_t status = DosDeleteFile(to);  // INT 21h AH=41h; refuses a read-only file
    if (status == 0) *targetDeleted = true;
    else if (status != kFileNotFound) return status;
    return DosRenameFile(from, to);  // INT 21h AH=56h
}
