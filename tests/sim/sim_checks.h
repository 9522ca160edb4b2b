// What the sim tests and the fuzz targets read off the simulated PC alike,
// without GoogleTest: the results file's sections as runState holds them,
// and the blank screen that video mode 3 leaves.
#pragma once
#include <stdint.h>
#include <vector>
#include "state/run_state.h"
#include "platform/common/text_screen.h"
#include "platform/sim/sim_pc.h"

namespace sim_checks {

// The four sections as the file carries them, from runState.
inline std::vector<uint8_t> SectionsOfState()
{
    std::vector<uint8_t> bytes;
    bytes.reserve(806);  // spares GCC 12 a false -Warray-bounds on the growth
    bytes.push_back(runState.selectedCpuClass);
    const uint8_t* description = Ref(runState.machineDescription);
    bytes.insert(bytes.end(), description, description + 255);
    bytes.insert(bytes.end(), runState.vesaModeFlags, runState.vesaModeFlags + 256);
    bytes.insert(bytes.end(), runState.measurements.bytes, runState.measurements.bytes + 294);
    return bytes;
}

// True when every cell is a space in light grey and the cursor is home:
// the screen that video mode 3 leaves.
inline bool IsBlankMode3(const Snapshot& s)
{
    for (int i = 0; i < kScreenBytes; i += 2)
        if (s.cells[i] != ' ' || s.cells[i + 1] != 7) return false;
    return s.cursorColumn == 0 && s.cursorRow == 0;
}

}  // namespace sim_checks
