// XMS driver, through the multiplex interrupt and the driver's far entry.
#include "platform/xms.h"

// INT 2Fh AX=4300h: XMS installation check, AL = 80h when installed.
static uint8_t MultiplexXmsCheck();
#pragma aux MultiplexXmsCheck = \
    "mov ax, 4300h" \
    "int 2Fh" \
    __value [__al] \
    __modify __exact [__ax];

// INT 2Fh AX=4310h: the driver's entry point in ES:BX, handed out as DX:AX.
static uint32_t MultiplexXmsEntry();
#pragma aux MultiplexXmsEntry = \
    "push es" \
    "mov ax, 4310h" \
    "int 2Fh" \
    "mov dx, es" \
    "mov ax, bx" \
    "pop es" \
    __value [__dx __ax] \
    __modify __exact [__ax __bx __dx];

// Driver function 08h (query free extended memory), a far call of the entry
// point DX:AX with AH=08h: AX largest free block in KB, DX total in KB (BL,
// the error code, is not reported). A driver may change other registers:
// all but AX and DX are kept. The entry is pushed as the far pointer the
// call goes through (segment word, then offset word below it).
static uint32_t XmsCallQueryFree(uint32_t entryPoint);
#pragma aux XmsCallQueryFree = \
    "push bp" \
    "push si" \
    "push di" \
    "push bx" \
    "push cx" \
    "push ds" \
    "push es" \
    "push dx" \
    "push ax" \
    "mov bp, sp" \
    "mov ah, 8" \
    "call dword ptr [bp]" \
    "add sp, 4" \
    "pop es" \
    "pop ds" \
    "pop cx" \
    "pop bx" \
    "pop di" \
    "pop si" \
    "pop bp" \
    __parm [__dx __ax] \
    __value [__dx __ax] \
    __modify __exact [__ax __dx];

uint8_t XmsInstallationCheck()
{
    return MultiplexXmsCheck();  // INT 2Fh AX=4300h
}

uint32_t XmsGetEntryPoint()
{
    return MultiplexXmsEntry();  // INT 2Fh AX=4310h
}

void XmsQueryFreeMemory(uint32_t entryPoint, uint16_t* largestKb, uint16_t* totalKb)
{
    uint32_t answer = XmsCallQueryFree(entryPoint);  // driver function 08h
    *largestKb = (uint16_t)answer;
    *totalKb = (uint16_t)(answer >> 16);
}
