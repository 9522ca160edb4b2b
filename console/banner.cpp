#include "console/banner.h"
#include "console/console.h"

static const uint8_t kRule[] = {1, 0xCD};         // ═
static const uint8_t kBar[] = {1, 0xBA};          // ║
static const uint8_t kTopLeft[] = {1, 0xC9};      // ╔
static const uint8_t kTopRight[] = {1, 0xBB};     // ╗
static const uint8_t kBottomLeft[] = {1, 0xC8};   // ╚
static const uint8_t kBottomRight[] = {1, 0xBC};  // ╝
static const uint8_t kFrameColour = 7;
static const uint8_t kMaxBannerLength = 70;

// Cells outside the 80x25 screen are skipped (only rows or centres that no
// caller uses reach them).
static void PutFrameChar(uint8_t column, uint8_t row, const uint8_t* frameChar)
{
    if (column >= 80 || row >= 25) return;
    SetCursor(column, row);
    WriteText(frameChar);
}

void DrawBanner(uint8_t centreColumn, uint8_t row, uint8_t colour, TextRef text)
{
    uint8_t length = text[0] > kMaxBannerLength ? kMaxBannerLength : text[0];
    uint8_t left = (uint8_t)(centreColumn - length / 2 - 1);
    uint8_t background = (uint8_t)((runState.textAttribute & 127) / 16);

    SetTextColor(colour, background, 0);
    Text shown;
    shown.length = length;
    for (uint8_t i = 0; i < length; ++i) shown.chars[i] = text[i + 1];
    SetCursor((uint8_t)(left + 1), row);
    WriteText(Ref(shown));

    SetTextColor(kFrameColour, background, 0);
    uint8_t right = (uint8_t)(left + length + 2);
    for (uint8_t c = left; c != (uint8_t)(left + length + 2); ++c) {
        PutFrameChar(c, (uint8_t)(row - 1), kRule);
        PutFrameChar(c, (uint8_t)(row + 1), kRule);
    }
    // Counted in 8 bits: for row 0 the range starts at 255, past its end.
    for (uint8_t r = (uint8_t)(row - 1); r <= (uint8_t)(row + 1); ++r) {
        PutFrameChar((uint8_t)(left - 1), r, kBar);
        PutFrameChar(right, r, kBar);
        if (r == 255) break;
    }
    PutFrameChar((uint8_t)(left - 1), (uint8_t)(row - 1), kTopLeft);
    PutFrameChar((uint8_t)(left - 1), (uint8_t)(row + 1), kBottomLeft);
    PutFrameChar(right, (uint8_t)(row + 1), kBottomRight);
    PutFrameChar(right, (uint8_t)(row - 1), kTopRight);
    SetCursor((uint8_t)(right + 1), (uint8_t)(row - 1));
}
