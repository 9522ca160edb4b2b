// The DOS and BIOS requests that several files of the DOS platform (and the
// DOS test programs) make, spelled once: INT 21h with the four general
// registers, the end of the process, and INT 10h keeping every register.
#pragma once
#include <stdint.h>

// INT 21h with AX, BX, CX, DX (DS:DX a name or buffer in DGROUP); AX is the
// result, or the error code when the request failed. CF is cleared first: a
// DOS that lacks a function (AH=68h before 3.3) returns with AL=0 and the
// flags as they came.
struct DosRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t failed;  // FFFFh when CF came back set, else 0
};

void CallDosWith(DosRegisters* regs);
#pragma aux CallDosWith = \
    "push si" \
    "mov ax, [si]" \
    "mov bx, [si+2]" \
    "mov cx, [si+4]" \
    "mov dx, [si+6]" \
    "clc" \
    "int 21h" \
    "pop si" \
    "mov [si], ax" \
    "mov [si+2], bx" \
    "mov [si+4], cx" \
    "mov [si+6], dx" \
    "sbb ax, ax" \
    "mov [si+8], ax" \
    __parm [__si] \
    __modify __exact [__ax __bx __cx __dx];

// INT 21h with these registers, the answer in *regs; true when the request
// failed. Made once, in dos_files.cpp, for the whole DOS platform.
bool CallDos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, DosRegisters* regs);

// INT 21h AH=4Ch: end with the exit code in AL.
void DosExit(uint8_t exitCode);
#pragma aux DosExit = \
    "mov ah, 4Ch" \
    "int 21h" \
    __parm [__al] \
    __aborts;

// INT 10h with AX, BX, CX and ES:DI (ES = DS); AX as the BIOS left it.
// Video BIOSes are known to change registers they answer nothing in (BP
// and others when they scroll or set a mode): every other register is kept.
// Made in video.cpp, for every video BIOS request that needs it.
uint16_t CallVideoBios(uint16_t ax, uint16_t bx, uint16_t cx, uint8_t* di);
