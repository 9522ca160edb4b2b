// The program's heap: a block asked of DOS at start-up and never used, so
// its size is both its free total and its largest free block. start.asm
// has cut the program's own block back so that DOS has memory to give.
#include "platform/dos/start_up.h"
#include "platform/heap.h"

static const uint16_t kHeapParagraphs = 2048;  // 32,768 bytes

static uint16_t heapParagraphs;

// INT 21h AH=48h, BX = paragraphs: allocate memory. Nonzero when refused
// (CF set); *paragraphs is then the largest block DOS has (possibly 0).
static uint16_t DosAllocateMemory(uint16_t* paragraphs);
#pragma aux DosAllocateMemory = \
    "mov bx, [si]" \
    "mov ah, 48h" \
    "int 21h" \
    "mov [si], bx" \
    "sbb ax, ax" \
    __parm [__si] \
    __value [__ax] \
    __modify __exact [__ax __bx];

void ReserveHeap()
{
    // If refused, what DOS has is asked for instead.
    heapParagraphs = kHeapParagraphs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (DosAllocateMemory(&heapParagraphs) == 0) return;  // INT 21h AH=48h
    }
    heapParagraphs = 0;
}

uint32_t HeapTotalFreeBytes() { return (uint32_t)heapParagraphs * 16; }
uint32_t HeapLargestFreeBlock() { return (uint32_t)heapParagraphs * 16; }
