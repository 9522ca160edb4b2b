#pragma once
// Video memory, VBE version, OEM text and the supported-mode flags of
// modes 100h to 1FFh, from 257 calls of the video BIOS.
void ProbeVesa();
