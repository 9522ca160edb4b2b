// The program's entry: start-up, then the entry sequence and one run mode's
// flow. Never returns: every flow ends the process.
#pragma once
#include "platform/compiler.h"

KORVANEK_NORETURN void RunProgram();
