// The test run's scratch files: each one whose delete leaves it on the disk
// is noted in runState.scratchFilesLeft and named after the save.
#pragma once
#include <stdint.h>

enum ScratchFile { kWriteCheckScratch = 1, kDiskSourceScratch = 2, kDiskTargetScratch = 4 };

// Their names, without a path: in the current directory.
extern const char kWriteCheckScratchName[];  // "testrwd.tmp"
extern const char kDiskSourceScratchName[];  // "infiled.tmp"
extern const char kDiskTargetScratchName[];  // "outfiled.tmp"

// Deletes the scratch file (INT 21h AH=41h); the DOS status, 0 when done. A
// file that is there and stays is noted; a missing one (its create failed)
// is not. The file status stays as it was.
uint16_t DeleteScratchFile(ScratchFile file);

// One line on standard output for each scratch file noted, in one write
// each: "Soubor infiled.tmp nelze smazat" and CR LF.
void ReportScratchFilesLeft();

// One line on standard output in one write (as a teletype takes a line):
// start, the name, end (at most 78 characters in all), then CR LF.
void WriteReportLine(const char* start, const char* name, const char* end);
