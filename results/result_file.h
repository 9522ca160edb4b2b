// The 806-byte results file: selectedCpuClass (1), machineDescription (255),
// vesaModeFlags (256), measurements (294), each moved as one block.
#pragma once
#include "app/run_state.h"

const uint16_t kResultFileSize = 806;

// Creates or truncates the file and writes the four sections. When the file
// cannot be written whole, removes what was written, shows the red message,
// waits for a key and ends the program with exit code 2.
void WriteResultFile(const char* name);
// Fills the four sections from the named file, or shows the red message
// (missing, wrong size, or a read fault), waits for a key and ends the
// program with exit code 2.
void LoadResultFile(TextRef name);
// The loader's message for a file that cannot be found ("Soubor " name
// " nelze nalezt...", as much of it as the banner holds), a key, exit code 2.
[[noreturn]] void ReportResultFileMissing(TextRef name);
