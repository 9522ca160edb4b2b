// The program's heap: a block asked of DOS at start-up and never used, so
// its size is both its free total and its largest free block. start.asm
// has cut the program's own block back so that DOS has memory to give.
#include "platform/dos/bios_dos_calls.h"
#include "platform/dos/start_up.h"
#include "platform/heap.h"

static const uint16_t kHeapParagraphs = 2048;  // 32,768 bytes

static uint16_t heapParagraphs;

void ReserveHeap()
{
    // INT 21h AH=48h, BX = paragraphs: allocate memory. If refused, BX holds
    // the largest block DOS has (possibly 0), and that is asked for instead.
    heapParagraphs = kHeapParagraphs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        DosRegisters regs;
        if (!CallDos(0x4800, heapParagraphs, 0, 0, &regs)) return;
        heapParagraphs = regs.bx;
    }
    heapParagraphs = 0;
}

uint32_t HeapTotalFreeBytes() { return (uint32_t)heapParagraphs * 16; }
uint32_t HeapLargestFreeBlock() { return (uint32_t)heapParagraphs * 16; }
