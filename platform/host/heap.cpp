// The program's heap: a real arena of the size DOS gives it, reserved with
// the program. The program never allocates, so all of it stays free.
#include "platform/heap.h"

static const uint32_t kHeapBytes = 32768;
static uint8_t heapArena[kHeapBytes];
// The start of the free space; volatile so that the arena is kept.
static uint8_t* volatile heapFreeStart = heapArena;

uint32_t HeapTotalFreeBytes()
{
    return (uint32_t)(heapArena + kHeapBytes - heapFreeStart);
}

uint32_t HeapLargestFreeBlock()
{
    // One free block: the space from the free start to the end.
    return (uint32_t)(heapArena + kHeapBytes - heapFreeStart);
}
