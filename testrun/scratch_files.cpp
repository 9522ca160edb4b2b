#include "testrun/scratch_files.h"
#include "state/run_state.h"
#include "platform/dos_files.h"
#include "platform/std_streams.h"

const char kWriteCheckScratchName[] = "testrwd.tmp";
const char kDiskSourceScratchName[] = "infiled.tmp";
const char kDiskTargetScratchName[] = "outfiled.tmp";

// By ScratchFile: its bit is 1 << its place here.
static const char* const kScratchNames[3] = {kWriteCheckScratchName, kDiskSourceScratchName, kDiskTargetScratchName};
static const uint16_t kFileNotFound = 2;

uint16_t DeleteScratchFile(ScratchFile file)
{
    uint16_t status = DosDeleteFile(kScratchNames[file >> 1]);  // INT 21h AH=41h
    // Neither deleted (0) nor missing (2): it stays.
    if ((status | kFileNotFound) != kFileNotFound) runState.scratchFilesLeft |= (uint8_t)file;
    return status;
}

void ReportScratchFilesLeft()
{
    uint8_t left = (uint8_t)(runState.scratchFilesLeft & 7);  // the three bits, no further names
    for (const char* const* name = kScratchNames; left != 0; ++name, left >>= 1)
        if (left & 1) WriteReportLine("Soubor ", *name, " nelze smazat");
}

static uint8_t* Put(uint8_t* at, const char* text)
{
    while (*text != 0) *at++ = (uint8_t)*text++;
    return at;
}

void WriteReportLine(const char* start, const char* name, const char* end)
{
    uint8_t line[80];
    uint8_t* at = Put(Put(Put(line, start), name), end);
    *at++ = 13;
    *at++ = 10;
    StdOutWrite(line, (uint16_t)(at - line));  // INT 21h AH=40h, handle 1
}
