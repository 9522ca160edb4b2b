#pragma once
#include "platform/compiler.h"
// Free space of at least 12,582,912 bytes (exit code 1 otherwise) and a
// scratch file that can be created, written, closed and deleted (exit 2).
void CheckWriteAccess();
KORVANEK_NORETURN void FailNoWrite();
