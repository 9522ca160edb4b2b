// Start-up steps of the DOS program that run before the program's logic.
#pragma once

// Asks DOS for the 32,768-byte heap (INT 21h AH=48h), or for the largest
// block it has when that is refused.
void ReserveHeap();
