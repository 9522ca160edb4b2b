// A line of text centred on a column inside a double-line frame.
#pragma once
#include <stdint.h>
#include "state/run_state.h"

// Text in colour on the background textAttribute holds, frame light grey,
// neither blinking; at most the first 70 characters. Afterwards
// textAttribute is the frame's and the cursor stands right of the top-right
// corner. The two cells beside the text are never written.
void DrawBanner(uint8_t centreColumn, uint8_t row, uint8_t colour, TextRef text);
