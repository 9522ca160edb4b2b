// The results viewer and its number formatting.
#pragma once
#include <stdint.h>
#include "state/run_state.h"

// Decimal text of a signed 32-bit value: minus sign, no padding.
void FormatNumber(int32_t value, Text* text);
// Draws the loaded results and returns once a key is waiting, unread.
void ShowResults();
