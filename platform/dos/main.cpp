// Entry from start.asm, with DS = SS = ES = DGROUP, the BSS cleared and the
// program's memory block cut back to its own size.
#include "app/program.h"
#include "platform/dos/start_up.h"

extern "C" KORVANEK_NORETURN void StartProgram()
{
    ReserveHeap();
    RunProgram();
}
