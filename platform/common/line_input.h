// The system's line input on the console, as DOS gives it: keys from the
// BIOS keyboard, echo at the hardware cursor through the teletype, Backspace
// erases, Enter ends the line and echoes CR LF. At most 254 characters; more
// are refused. Extended keys are ignored. Ctrl-C and Ctrl-Break end the
// program with exit code 255.
#pragma once
#include <stdint.h>

const int kLineInputMax = 254;

// Fills line[] (without the line end) and returns its length.
int ReadConsoleLine(uint8_t* line);

// Supplied by each target that uses the line input: one byte of console
// output through the teletype.
void ConsoleEcho(uint8_t byte);
