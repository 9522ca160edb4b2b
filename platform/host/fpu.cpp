// Every x86-64 processor has its unit, an 80387 or later by the program's
// classes; a Linux machine of another kind counts as one too.
#include "platform/fpu.h"

bool FpuPresent()
{
    return true;
}

bool FpuComparesInfinitiesEqual()
{
    return false;
}
