// The program's entry: start-up, then the entry sequence and one run mode's
// flow. Never returns: every flow ends the process.
#pragma once

[[noreturn]] void RunProgram();
