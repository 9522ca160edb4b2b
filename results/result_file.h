// The 806-byte results file: selectedCpuClass (1), machineDescription (255),
// vesaModeFlags (256), measurements (294), each moved as one block.
#pragma once
#include "platform/compiler.h"
#include "state/run_state.h"

const uint16_t kResultFileSize = 806;

// Writes the four sections to the scratch file "results.tmp", closes it and
// only then puts it under `name`: in place of the file there when
// replaceExisting (the caller found it writable and may replace it),
// otherwise only where no file of that name exists. Nothing is written on
// a drive that reports less free space than the file needs. When any step
// fails, the file under `name` stays as it was; the scratch file goes if
// this run wrote it, unless it holds the only copy (on DOS, a rename that
// failed after the old file's deletion), and a "results.tmp" that could not
// be created over stays as it was. The red message is then shown, a key
// read, the screen reset and the program ended with exit code 2.
void WriteResultFile(const char* name, bool replaceExisting);
// Fills the four sections from the named file, or shows the red message
// (missing, wrong size, or a read fault), waits for a key and ends the
// program with exit code 2.
void LoadResultFile(TextRef name);
// The loader's message for a file that cannot be found ("Soubor " name
// " nelze nalezt...", as much of it as the banner holds), a key, exit code 2.
KORVANEK_NORETURN void ReportResultFileMissing(TextRef name);
