// Naming and saving the results file, and the name's pseudo-random generator.
#pragma once
#include <stdint.h>
#include "platform/files.h"

extern uint32_t randomSeed;

void SeedRandom();
// Advances the seed; an integer from 0 to n - 1 (0 when n is 0).
uint16_t RandomBelow(uint16_t n);
// The 12-character 8.3 name from the measurements, NUL-terminated in name[13].
void BuildResultName(char* name);
// Asks before replacing; closes probeFile. True for "A", false for "N".
bool ConfirmOverwrite(File* probeFile);
// Names the results, asks before replacing a file of that name and saves;
// the name goes to name[13]. True when the results stand under it, false
// when the user kept the old file ("N"). A failed save ends the program.
bool SaveResults(char* name);
// Writes "Vysledky ulozeny do souboru NAME" and CR LF to standard output.
void ReportSavedName(const char* name);
