#pragma once
// Conventional memory size and the program heap's statistics.
void ProbeMemory();
// Free extended memory from the XMS driver, 0 and 0 without one.
void ProbeXms();
