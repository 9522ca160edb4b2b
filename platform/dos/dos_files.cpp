// DOS file requests by handle. A request that fails sets CF and leaves the
// DOS error code in AX. Critical errors fail without a prompt (INT 24h
// handler in start.asm); Ctrl-C during a request ends the program (INT 23h).
#include "platform/dos_files.h"
#include "platform/common/replace_by_delete.h"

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

static void CallDosWith(DosRegisters* regs);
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

static bool CallDos(DosRegisters* regs)
{
    CallDosWith(regs);
    return regs->failed != 0;
}

static DosRegisters Request(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    DosRegisters regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    return regs;
}

static uint16_t Near(const void* pointer)
{
    return (uint16_t)pointer;
}

uint16_t DosCreateFile(const char* name, FileHandle* handle)
{
    DosRegisters regs = Request(0x3C00, 0, 0, Near(name));  // INT 21h AH=3Ch, CX=0: create or truncate
    if (CallDos(&regs)) return regs.ax;
    *handle = regs.ax;
    return 0;
}

uint16_t DosOpenFile(const char* name, FileHandle* handle)
{
    DosRegisters regs = Request(0x3D02, 0, 0, Near(name));  // INT 21h AH=3Dh, AL=2: open read/write
    if (CallDos(&regs)) return regs.ax;
    *handle = regs.ax;
    return 0;
}

uint16_t DosReadFile(FileHandle handle, void* buffer, uint16_t count, uint16_t* transferred)
{
    DosRegisters regs = Request(0x3F00, handle, count, Near(buffer));  // INT 21h AH=3Fh: read
    if (CallDos(&regs)) return regs.ax;
    *transferred = regs.ax;
    return 0;
}

uint16_t DosWriteFile(FileHandle handle, const void* buffer, uint16_t count, uint16_t* transferred)
{
    DosRegisters regs = Request(0x4000, handle, count, Near(buffer));  // INT 21h AH=40h: write
    if (CallDos(&regs)) return regs.ax;
    *transferred = regs.ax;
    return 0;
}

uint16_t DosSeekFile(FileHandle handle, uint8_t origin, int32_t offset, uint32_t* position)
{
    // INT 21h AH=42h, AL = origin, CX:DX = offset; the new position in DX:AX.
    DosRegisters regs = Request((uint16_t)(0x4200 | origin), handle, (uint16_t)((uint32_t)offset >> 16),
                                (uint16_t)offset);
    if (CallDos(&regs)) return regs.ax;
    *position = (uint32_t)regs.dx << 16 | regs.ax;
    return 0;
}

uint16_t DosCommitFile(FileHandle handle)
{
    DosRegisters regs = Request(0x6800, handle, 0, 0);  // INT 21h AH=68h: commit file
    if (!CallDos(&regs)) return 0;
    // Error 1, invalid function: a DOS without the request, which writes at
    // the close.
    return regs.ax == 1 ? 0 : regs.ax;
}

uint16_t DosCommitDirectory()
{
    DosRegisters regs = Request(0x0D00, 0, 0, 0);  // INT 21h AH=0Dh: disk reset, writes every buffer
    CallDos(&regs);  // reports nothing
    return 0;
}

uint16_t DosCloseFile(FileHandle handle)
{
    DosRegisters regs = Request(0x3E00, handle, 0, 0);  // INT 21h AH=3Eh: close
    return CallDos(&regs) ? regs.ax : 0;
}

uint16_t DosDeleteFile(const char* name)
{
    DosRegisters regs = Request(0x4100, 0, 0, Near(name));  // INT 21h AH=41h: delete
    return CallDos(&regs) ? regs.ax : 0;
}

// INT 21h AH=56h: rename, DS:DX the old name, ES:DI the new one (ES = DS,
// set here as the request reads it). AX: the error code, or 0.
static uint16_t DosRename(const char* from, const char* to);
#pragma aux DosRename = \
    "push es" \
    "push ds" \
    "pop es" \
    "mov ah, 56h" \
    "int 21h" \
    "pop es" \
    "sbb dx, dx" \
    "and ax, dx" \
    __parm [__dx] [__di] \
    __value [__ax] \
    __modify __exact [__ax __cx __dx];

uint16_t DosRenameFile(const char* from, const char* to)
{
    return DosRename(from, to);  // INT 21h AH=56h
}

uint16_t DosReplaceFile(const char* from, const char* to, bool* targetDeleted)
{
    return ReplaceByDeleteAndRename(from, to, targetDeleted);  // INT 21h AH=41h, then AH=56h
}
