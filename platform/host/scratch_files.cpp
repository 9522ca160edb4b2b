#include "platform/host/scratch_files.h"
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

const char* const kScratchNames[] = {"testrwd.tmp", "infiled.tmp", "outfiled.tmp", "results.tmp"};
const int kScratchNameCount = sizeof kScratchNames / sizeof kScratchNames[0];

volatile sig_atomic_t created[kScratchNameCount];

int ScratchIndexOf(const char* name)
{
    for (int i = 0; i < kScratchNameCount; ++i)
        if (strcmp(name, kScratchNames[i]) == 0) return i;
    return -1;
}

}  // namespace

void NoteFileCreated(const char* name)
{
    int index = ScratchIndexOf(name);
    if (index >= 0) created[index] = 1;
}

void ForgetCreatedFile(const char* name)
{
    int index = ScratchIndexOf(name);
    if (index >= 0) created[index] = 0;
}

void RemoveCreatedScratchFiles()
{
    for (int i = 0; i < kScratchNameCount; ++i) {
        if (!created[i]) continue;
        unlink(kScratchNames[i]);
        created[i] = 0;
    }
}
