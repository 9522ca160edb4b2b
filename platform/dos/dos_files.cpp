// DOS file requests by handle. A request that fails sets CF and leaves the
// DOS error code in AX. Critical errors fail without a prompt (INT 24h
// handler in start.S); Ctrl-C during a request ends the program (INT 23h).
#include "platform/dos_files.h"
#include "platform/common/replace_by_delete.h"

// INT 21h with AX, BX, CX, DX (DS:DX a name or buffer in the program's
// segment); AX is the result, or the error code when CF comes back set.
struct DosRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

static bool CallDos(DosRegisters* regs)
{
    bool failed;
    // CF cleared first: a DOS that lacks a function (AH=68h before 3.3)
    // returns with AL=0 and the flags as they came.
    asm volatile("clc\n\t"
                 "int $0x21"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx), "=@ccc"(failed)
                 :
                 : "memory");
    return failed;
}

static uint16_t Near(const void* pointer)
{
    return (uint16_t)(uintptr_t)pointer;
}

uint16_t DosCreateFile(const char* name, FileHandle* handle)
{
    DosRegisters regs = {0x3C00, 0, 0, Near(name)};  // INT 21h AH=3Ch, CX=0: create or truncate
    if (CallDos(&regs)) return regs.ax;
    *handle = regs.ax;
    return 0;
}

uint16_t DosOpenFile(const char* name, FileHandle* handle)
{
    DosRegisters regs = {0x3D02, 0, 0, Near(name)};  // INT 21h AH=3Dh, AL=2: open read/write
    if (CallDos(&regs)) return regs.ax;
    *handle = regs.ax;
    return 0;
}

uint16_t DosReadFile(FileHandle handle, void* buffer, uint16_t count, uint16_t* transferred)
{
    DosRegisters regs = {0x3F00, handle, count, Near(buffer)};  // INT 21h AH=3Fh: read
    if (CallDos(&regs)) return regs.ax;
    *transferred = regs.ax;
    return 0;
}

uint16_t DosWriteFile(FileHandle handle, const void* buffer, uint16_t count, uint16_t* transferred)
{
    DosRegisters regs = {0x4000, handle, count, Near(buffer)};  // INT 21h AH=40h: write
    if (CallDos(&regs)) return regs.ax;
    *transferred = regs.ax;
    return 0;
}

uint16_t DosSeekFile(FileHandle handle, uint8_t origin, int32_t offset, uint32_t* position)
{
    // INT 21h AH=42h, AL = origin, CX:DX = offset; the new position in DX:AX.
    DosRegisters regs = {(uint16_t)(0x4200 | origin), handle, (uint16_t)((uint32_t)offset >> 16),
                         (uint16_t)offset};
    if (CallDos(&regs)) return regs.ax;
    *position = (uint32_t)regs.dx << 16 | regs.ax;
    return 0;
}

uint16_t DosCommitFile(FileHandle handle)
{
    DosRegisters regs = {0x6800, handle, 0, 0};  // INT 21h AH=68h: commit file
    if (!CallDos(&regs)) return 0;
    // Error 1, invalid function: a DOS without the request, which writes at
    // the close.
    return regs.ax == 1 ? 0 : regs.ax;
}

uint16_t DosCommitDirectory()
{
    DosRegisters regs = {0x0D00, 0, 0, 0};  // INT 21h AH=0Dh: disk reset, writes every buffer
    CallDos(&regs);  // reports nothing
    return 0;
}

uint16_t DosCloseFile(FileHandle handle)
{
    DosRegisters regs = {0x3E00, handle, 0, 0};  // INT 21h AH=3Eh: close
    return CallDos(&regs) ? regs.ax : 0;
}

uint16_t DosDeleteFile(const char* name)
{
    DosRegisters regs = {0x4100, 0, 0, Near(name)};  // INT 21h AH=41h: delete
    return CallDos(&regs) ? regs.ax : 0;
}

uint16_t DosRenameFile(const char* from, const char* to)
{
    // INT 21h AH=56h: DS:DX the old name, ES:DI the new one. ES is DS in this
    // program already; it is set here all the same, as the request reads it.
    uint16_t ax = 0x5600, dx = Near(from), di = Near(to);
    bool failed;
    asm volatile("pushw %%es\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es\n\t"
                 "int $0x21\n\t"
                 "popw %%es"
                 : "+a"(ax), "+d"(dx), "+D"(di), "=@ccc"(failed)
                 :
                 : "memory", "cx");
    return failed ? ax : 0;
}

uint16_t DosReplaceFile(const char* from, const char* to, bool* targetDeleted)
{
    return ReplaceByDeleteAndRename(from, to, targetDeleted);  // INT 21h AH=41h, then AH=56h
}
