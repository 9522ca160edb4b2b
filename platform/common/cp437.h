// Code page 437 glyphs as Unicode, for presenting the PC text screen on a
// Unicode terminal and for reading it back.
#pragma once
#include <stdint.h>

// The glyph of each CP437 code as a Unicode code point. 0x01-0x1F and 0x7F
// are the PC's picture glyphs (a terminal would take them as control
// codes); 0x00 and 0xFF show as a blank (U+0020).
extern const uint16_t kCp437Unicode[256];

// The CP437 code whose glyph is the code point, or -1 when code page 437
// has no such glyph. U+0020 gives 0x20, never the blanks 0x00 or 0xFF.
int Cp437FromUnicode(uint32_t codePoint);
