// Program arguments and process end.
#pragma once
#include <stdint.h>
#include "platform/compiler.h"

// The first program argument as a length-prefixed string (length byte, then
// up to 255 characters) into argument[256]; length 0 when there is none.
// False when the argument is longer than 255 characters: argument then
// holds its first 255.
bool GetFirstArgument(uint8_t* argument);

// Ends the process with the exit code. The screen stays as it is.
KORVANEK_NORETURN void ExitProcess(uint8_t exitCode);
