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
void SaveResults();
