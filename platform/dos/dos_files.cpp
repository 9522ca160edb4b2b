// DOS file requests by handle. A request that fails sets CF and leaves the
// DOS error code in AX. Critical errors fail without a prompt (INT 24h
// handler in start.asm); Ctrl-C during a request ends the program (INT 23h).
#include "platform/dos_files.h"
#include "platform/common/replace_by_delete.h"
#include "platform/dos/bios_dos_calls.h"

bool CallDos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, DosRegisters* regs)
{
    regs->ax = ax;
    regs->bx = bx;
    regs->cx = cx;
    regs->dx = dx;
    CallDosWith(regs);
    return regs->failed != 0;
}

static uint16_t Near(const void* pointer)
{
    return (uint16_t)pointer;
}

uint16_t DosCreateFile(const char* name, FileHandle* handle)
{
    // INT 21h AH=3Ch, CX=0: create or truncate
    DosRegisters regs;
    if (CallDos(0x3C00, 0, 0, Near(name), &regs)) return regs.ax;
    *handle = regs.ax;
    return 0;
}

uint16_t DosOpenFile(const char* name, uint8_t accessMode, FileHandle* handle)
{
    // INT 21h AH=3Dh, AL=access mode
    DosRegisters regs;
    if (CallDos((uint16_t)(0x3D00 | accessMode), 0, 0, Near(name), &regs)) return regs.ax;
    *handle = regs.ax;
    return 0;
}

uint16_t DosReadFile(FileHandle handle, void* buffer, uint16_t count, uint16_t* transferred)
{
    // INT 21h AH=3Fh: read
    DosRegisters regs;
    if (CallDos(0x3F00, handle, count, Near(buffer), &regs)) return regs.ax;
    *transferred = regs.ax;
    return 0;
}

uint16_t DosWriteFile(FileHandle handle, const void* buffer, uint16_t count, uint16_t* transferred)
{
    // INT 21h AH=40h: write
    DosRegisters regs;
    if (CallDos(0x4000, handle, count, Near(buffer), &regs)) return regs.ax;
    *transferred = regs.ax;
    return 0;
}

uint16_t DosSeekFile(FileHandle handle, uint8_t origin, int32_t offset, uint32_t* position)
{
    // INT 21h AH=42h, AL = origin, CX:DX = offset; the new position in DX:AX.
    DosRegisters regs;
    if (CallDos((uint16_t)(0x4200 | origin), handle, (uint16_t)((uint32_t)offset >> 16), (uint16_t)offset, &regs)) return regs.ax;
    *position = (uint32_t)regs.dx << 16 | regs.ax;
    return 0;
}

uint16_t DosCommitFile(FileHandle handle)
{
    // INT 21h AH=68h: commit file
    DosRegisters regs;
    if (!CallDos(0x6800, handle, 0, 0, &regs)) return 0;
    // Error 1, invalid function: a DOS without the request, which writes at
    // the close.
    return regs.ax == 1 ? 0 : regs.ax;
}

uint16_t DosCommitDirectory()
{
    // INT 21h AH=0Dh: disk reset, writes every buffer
    DosRegisters regs;
    CallDos(0x0D00, 0, 0, 0, &regs);  // reports nothing
    return 0;
}

uint16_t DosCloseFile(FileHandle handle)
{
    // INT 21h AH=3Eh: close
    DosRegisters regs;
    return CallDos(0x3E00, handle, 0, 0, &regs) ? regs.ax : 0;
}

uint16_t DosDeleteFile(const char* name)
{
    // INT 21h AH=41h: delete
    DosRegisters regs;
    return CallDos(0x4100, 0, 0, Near(name), &regs) ? regs.ax : 0;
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
