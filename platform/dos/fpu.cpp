// The coprocessor tests in 8086 code. The coprocessor's instructions are
// written as bytes: the compiler would put a WAIT (9Bh) before each, and a
// WAIT on a PC without a coprocessor waits for ever for one. Each memory
// operand is [BX], a word in DGROUP (DS), ModR/M byte 3Fh (/7, [BX]).
#include "platform/fpu.h"
#include <stdint.h>

// FNINIT; FNSTSW [BX]; FNSTCW [BX+2], each followed by a short pause: an
// 8087 works beside the processor and tells it nothing, so its store may
// land a while after the instruction (the 80287 and later make the
// processor wait themselves). Without a coprocessor nothing writes the two
// words and they keep what the caller put there.
static void StoreInitialWords(uint16_t* words);
#pragma aux StoreInitialWords = \
    0xDB 0xE3 \
    "mov cx, 20" \
    "initPause: loop initPause" \
    0xDD 0x3F \
    "mov cx, 20" \
    "statusPause: loop statusPause" \
    0xD9 0x7F 0x02 \
    "mov cx, 20" \
    "controlPause: loop controlPause" \
    __parm [__bx] \
    __modify __exact [__cx];

// With a coprocessor known to be there, waits are safe: FLD1; FLDZ;
// FDIVP ST(1), ST (1/0 = +infinity, the zero-divide exception masked);
// FLD ST(0); FCHS (-infinity); FCOMPP; FSTSW [BX]; FWAIT; FNINIT. The
// status word's C3 (bit 14) is set when the two compared equal.
static void StoreInfinityCompareStatus(uint16_t* status);
#pragma aux StoreInfinityCompareStatus = \
    0x9B 0xD9 0xE8 \
    0x9B 0xD9 0xEE \
    0x9B 0xDE 0xF9 \
    0x9B 0xD9 0xC0 \
    0x9B 0xD9 0xE0 \
    0x9B 0xDE 0xD9 \
    0x9B 0xDD 0x3F \
    0x9B \
    0xDB 0xE3 \
    __parm [__bx] \
    __modify __exact [];

static const uint16_t kConditionC3 = 0x4000;
// After FNINIT: precision control and every exception mask set; bit 12, the
// 8087/80287's infinity control, is clear (projective) but may read either
// way on later units, so it is not compared.
static const uint16_t kInitialControlMask = 0x103F;
static const uint16_t kInitialControlBits = 0x003F;

bool FpuPresent()
{
    // Values no initialised unit stores: status 0 after FNINIT, and a
    // control word with all six exception masks set.
    uint16_t words[2];
    words[0] = 0x5A5A;
    words[1] = 0x0000;
    StoreInitialWords(words);
    return (words[0] & 0x00FF) == 0 && (words[1] & kInitialControlMask) == kInitialControlBits;
}

bool FpuComparesInfinitiesEqual()
{
    uint16_t status = 0;
    StoreInfinityCompareStatus(&status);
    return (status & kConditionC3) != 0;
}
