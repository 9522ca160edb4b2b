// LONGMATH.EXE: the 32-bit multiply and divide helpers of the DOS platform
// (platform/dos/long_math.asm) as compiled code calls them. Standard input:
// cases of 8 bytes (left, right, each uint32_t little-endian); standard
// output: per case 7 double words, little-endian:
//   left * right, unsigned and signed; left / right and left % right,
//   unsigned, then signed; a mask of the helpers that changed a register
//   compiled code keeps (HelperClobbers, long_math_regs.asm).
// Exit code 0 after the last case; 1 when a write failed.
#include <stdint.h>
#include "platform/compiler.h"
#include "platform/dos/bios_dos_calls.h"
#include "state/run_state.h"

// Bit 0 __U4M, 1 __I4M, 2 __U4D, 3 __I4D: the helper changed SI, DI, BP, ES
// or DS when called with these operands.
extern "C" uint16_t HelperClobbers(uint32_t left, uint32_t right);

// INT 21h AH=3Fh (read) or AH=40h (write) on a handle: the bytes moved, or
// FFFFh when the request failed. The program links none of the DOS platform
// but its start-up and these helpers, so it makes the request itself.
static uint16_t DosTransfer(uint16_t function, uint16_t handle, uint16_t count, uint8_t* buffer)
{
    DosRegisters regs;
    regs.ax = function;
    regs.bx = handle;
    regs.cx = count;
    regs.dx = (uint16_t)buffer;
    CallDosWith(&regs);
    return regs.failed != 0 ? (uint16_t)0xFFFF : regs.ax;
}

static const uint16_t kStdIn = 0;
static const uint16_t kStdOut = 1;

// Reads the next case; false at the end of the input (or a short case).
static bool ReadCase(uint8_t* bytes)
{
    uint16_t have = 0;
    while (have < 8) {
        uint16_t got = DosTransfer(0x3F00, kStdIn, (uint16_t)(8 - have), bytes + have);
        if (got == 0 || got == 0xFFFF) return false;
        have = (uint16_t)(have + got);
    }
    return true;
}

extern "C" KORVANEK_NORETURN void StartProgram()
{
    uint8_t in[8];
    uint8_t out[28];
    while (ReadCase(in)) {
        uint32_t left = LoadU32(in);
        uint32_t right = LoadU32(in + 4);
        int32_t signedLeft = (int32_t)left;
        int32_t signedRight = (int32_t)right;
        StoreU32(out, left * right);
        StoreU32(out + 4, (uint32_t)(signedLeft * signedRight));
        StoreU32(out + 8, left / right);
        StoreU32(out + 12, left % right);
        StoreU32(out + 16, (uint32_t)(signedLeft / signedRight));
        StoreU32(out + 20, (uint32_t)(signedLeft % signedRight));
        StoreU32(out + 24, HelperClobbers(left, right));
        if (DosTransfer(0x4000, kStdOut, sizeof out, out) != sizeof out) DosExit(1);
    }
    DosExit(0);
}
