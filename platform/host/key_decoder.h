// Terminal key input to BIOS keystrokes (INT 16h AX: scan code high,
// character low). Fed byte by byte; escape sequences of xterm, VTE, tmux and
// the Linux console are matched against BIOS scan codes by table.
#pragma once
#include <stdint.h>

// The longest sequence kept while waiting for its end; longer ones are dropped.
const int kKeySequenceMax = 16;
// The most keys one call can give.
const int kDecodedKeysMax = kKeySequenceMax + 1;

struct KeyDecoder {
    uint8_t pending[kKeySequenceMax];  // bytes of a sequence not yet complete
    int length;
    bool skippingSequence;  // the rest of an overlong CSI is being dropped
};

// Takes one byte from the terminal. Writes the keystrokes it completes into
// keys[] and returns their number; bytes that make no key are dropped.
int DecodeKeyByte(KeyDecoder* decoder, uint8_t byte, uint16_t* keys);

// True when the decoder holds the start of a sequence (ESC, a UTF-8 lead)
// or drops the rest of an overlong one.
bool KeyDecoderWaiting(const KeyDecoder* decoder);

// No further byte came within the escape timeout: what is pending is taken
// as it stands (ESC alone is Esc, ESC x is Alt+x, a cut-off sequence is
// dropped). Returns the number of keys written into keys[].
int FlushKeyDecoder(KeyDecoder* decoder, uint16_t* keys);
