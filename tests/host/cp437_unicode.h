// CP437 codes and the Unicode glyphs the Linux program draws them as.
#pragma once
#include <stdint.h>

// The glyph of a code (0x00 gives 0: nothing drawn).
uint32_t UnicodeOfCp437(uint8_t code);
// The code a glyph on the terminal stands for; a blank cell gives 0x20;
// -1 for a glyph that is no CP437 character.
int Cp437OfUnicode(uint32_t unicode);
