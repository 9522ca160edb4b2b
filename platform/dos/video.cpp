// BIOS video of display page 0 and the colour text memory at B800h.
#include "platform/video.h"

static const uint16_t kColourTextSegment = 0xB800;
static const uint16_t kScreenWords = 2000;  // 80 x 25 cells of character + attribute

void VideoSetCursor(uint8_t column, uint8_t row)
{
    uint16_t ax = 0x0200;  // INT 10h AH=02h: set cursor position
    asm volatile("int $0x10"
                 : "+a"(ax)
                 : "b"((uint16_t)0), "d"((uint16_t)(row << 8 | column)));
}

void VideoWriteCharAttr(uint8_t character, uint8_t attribute)
{
    uint16_t ax = (uint16_t)(0x0900 | character);  // INT 10h AH=09h: character and attribute
    asm volatile("int $0x10"
                 : "+a"(ax)
                 : "b"((uint16_t)attribute), "c"((uint16_t)1)  // BH = page 0, CX = one copy
                 : "memory");
}

void VideoSetMode3()
{
    // Some video BIOSes change registers on a mode set: keep them all.
    asm volatile("pushal\n\t"
                 "movw $0x0003, %%ax\n\t"  // INT 10h AX=0003h: 80x25 colour text
                 "int $0x10\n\t"
                 "popal"
                 :
                 :
                 : "memory");
}

void VideoClearMemory()
{
    // ES must be DS again before compiled code runs (its rep stos uses ES).
    uint16_t di = 0;
    uint16_t cx = kScreenWords;
    asm volatile("pushw %%es\n\t"
                 "movw %w[segment], %%es\n\t"
                 "rep stosw\n\t"
                 "popw %%es"
                 : "+D"(di), "+c"(cx)
                 : [segment] "r"(kColourTextSegment), "a"((uint16_t)0)
                 : "memory");
}
