// Entry from start.S once the processor is known to be an 80386 or later.
#include "app/program.h"
#include "platform/dos/start_up.h"

int main()
{
    ReserveHeap();
    RunProgram();
}
