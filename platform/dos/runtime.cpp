// The few C library routines that GCC emits calls to in freestanding code.
// DS = ES throughout the program (start.S), so the string instructions'
// ES:DI reaches the same memory as DS:SI.
#include <stddef.h>

extern "C" {

void* memcpy(void* dest, const void* src, size_t count)
{
    void* result = dest;
    asm volatile("rep movsb"
                 : "+D"(dest), "+S"(src), "+c"(count)
                 :
                 : "memory");
    return result;
}

void* memset(void* dest, int value, size_t count)
{
    void* result = dest;
    asm volatile("rep stosb"
                 : "+D"(dest), "+c"(count)
                 : "a"(value)
                 : "memory");
    return result;
}

void* memmove(void* dest, const void* src, size_t count)
{
    if (dest <= src || (const char*)dest >= (const char*)src + count) return memcpy(dest, src, count);
    // Overlapping with the destination above: copy from the last byte down.
    void* result = dest;
    dest = (char*)dest + count - 1;
    src = (const char*)src + count - 1;
    asm volatile("std\n\t"
                 "rep movsb\n\t"
                 "cld"
                 : "+D"(dest), "+S"(src), "+c"(count)
                 :
                 : "memory");
    return result;
}

int memcmp(const void* a, const void* b, size_t count)
{
    const unsigned char* left = (const unsigned char*)a;
    const unsigned char* right = (const unsigned char*)b;
    for (size_t i = 0; i < count; ++i) {
        if (left[i] != right[i]) return left[i] - right[i];
    }
    return 0;
}

}
