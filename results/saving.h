// Naming and saving the results file, and the name's pseudo-random generator.
#pragma once
#include <stdint.h>
#include "platform/files.h"

extern uint32_t randomSeed;

void SeedRandom();
// Advances the seed; an integer from 0 to n - 1 (0 when n is 0).
uint16_t RandomBelow(uint16_t n);
// The 12-character 8.3 name from the measurements, NUL-terminated in name[13]:
// letters, digits and "_", with its one dot ninth.
void BuildResultName(char* name);
// The next name to try: positions 12 and then 5 from the generator's next
// values, by the same rule; the other positions stay.
void NextResultName(char* name);
// Names tried after the first before the results count as unsaved.
const uint8_t kFreeNameTries = 32;
// Asks before replacing; closes probeFile. True for "A", false for "N".
bool ConfirmOverwrite(File* probeFile);
// Names the results, asks before replacing a file of that name and saves;
// the name goes to name[13]. After "N", and where a read-only file or a
// directory has the name, the results go under the first of the next
// kFreeNameTries names that no file has. True when the results stand under
// name, false when every name tried was taken (nothing saved). A failed
// save ends the program.
bool SaveResults(char* name);
// Writes "Vysledky ulozeny do souboru NAME", or when nothing was saved
// "Vysledky neulozeny, zadne volne jmeno souboru", and CR LF to standard output.
void ReportSaving(bool saved, const char* name);
