// The numeric coprocessor: an 8087, 80287, 80387 or a later processor's
// own unit.
#pragma once

// True when a coprocessor answers: after FNINIT its status word reads 0 and
// its control word 03xxh with every exception masked (FNSTSW, FNSTCW into
// memory). Only the no-wait forms are used until a unit is known to be
// there, so a PC without one neither waits for it for ever nor faults (with
// the machine status word's EM bit clear, as the BIOS leaves it in real
// mode). Leaves the unit initialised.
bool FpuPresent();

// Only after FpuPresent: true when the unit compares +infinity equal to
// -infinity, the projective closure that the 8087 and the 80287 start
// with after FNINIT; the 80387 and later units know only the affine one
// and compare them unequal. Leaves the unit initialised.
bool FpuComparesInfinitiesEqual();
