#pragma once
#include "state/run_state.h"
// Takes the machine description and runs the five probes behind the
// progress screen.
void RunTestScreen();
// Reads one line of standard input into the description (at most 254 kept).
void ReadDescription(Text* description);
