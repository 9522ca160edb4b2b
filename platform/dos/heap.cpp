// The program's heap: a block asked of DOS at start-up and never used, so
// its size is both its free total and its largest free block.
#include "platform/dos/start_up.h"
#include "platform/heap.h"

static const uint16_t kHeapParagraphs = 2048;  // 32,768 bytes

static uint16_t heapParagraphs;

void ReserveHeap()
{
    // INT 21h AH=48h, BX = paragraphs: allocate memory. If refused, BX holds
    // the largest block DOS has (possibly 0), and that is asked for instead.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint16_t ax = 0x4800;
        uint16_t bx = attempt == 0 ? kHeapParagraphs : heapParagraphs;
        bool refused;
        asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(refused) : : "memory");
        heapParagraphs = bx;
        if (!refused) return;
    }
    heapParagraphs = 0;
}

uint32_t HeapTotalFreeBytes() { return (uint32_t)heapParagraphs * 16; }
uint32_t HeapLargestFreeBlock() { return (uint32_t)heapParagraphs * 16; }
