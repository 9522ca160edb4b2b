// Statistics of the program's own heap (at most 32,768 bytes, never used).
#pragma once
#include <stdint.h>

uint32_t HeapTotalFreeBytes();
uint32_t HeapLargestFreeBlock();
