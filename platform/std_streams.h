// Standard input and standard output.
#pragma once
#include <stdint.h>

// Writes bytes to standard output (handle 1). On the console they teletype
// at the hardware cursor (CR, LF, wrap, scroll on row 24; cells keep their
// attribute) and never touch the console record; redirected, they go to the
// file or pipe unchanged. A write that fails is dropped.
void StdOutWrite(const uint8_t* bytes, uint16_t count);

// The next byte of standard input (handle 0), or -1 at its end; a read that
// fails is the end. On the console a line is first taken through the
// system's line input (echo at the hardware cursor, Backspace, Enter echoed
// as CR LF, at most 254 characters) and then handed out byte by byte,
// followed by CR and LF.
// Ctrl-C or Ctrl-Break while it waits ends the program with exit code 255.
int16_t StdInReadByte();

// The byte StdInReadByte would hand out next, when it is already there, so
// that reading it would not wait; it stays to be read. -1 when the next read
// would wait (a writer that has sent nothing more, the console before a new
// line) or at the end of input.
int16_t StdInWaitingByte();
