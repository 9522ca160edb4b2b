#include "platform/host/key_decoder.h"
#include "platform/common/cp437.h"

namespace {

const uint8_t kEsc = 0x1B;
const uint16_t kNoKey = 0;  // BIOS AX 0 is Ctrl-Break, which no terminal sends

// PC scan codes (US layout) of the printable ASCII characters 20h-7Eh.
const uint8_t kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

uint8_t LetterScan(uint8_t letter)  // 'a' to 'z'
{
    return kPrintableScan[letter - 0x20];
}

// Keys without a character: the BIOS scan code alone, by the modifier held.
// When several are held, Alt wins over Ctrl and Ctrl over Shift, as in the BIOS.
struct ExtendedKey {
    uint8_t plainScan;
    uint8_t shiftScan;
    uint8_t ctrlScan;
    uint8_t altScan;
};

enum ExtendedKeyName {
    kUp, kDown, kRight, kLeft, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kNoExtendedKey
};

const ExtendedKey kExtendedKeys[kNoExtendedKey] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

// The final byte of CSI/SS3 cursor and F1-F4 keys.
ExtendedKeyName KeyOfFinal(uint8_t final)
{
    switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoExtendedKey;
    }
}

// The number of `CSI n ~`: VT220 editing keys, xterm and rxvt function keys.
ExtendedKeyName KeyOfTildeCode(int code)
{
    switch (code) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNoExtendedKey;
    }
}

// modifier: the xterm parameter m = 1 + Shift + 2 Alt + 4 Ctrl (1 or 0: none).
uint16_t ExtendedKeyAx(ExtendedKeyName name, int modifier)
{
    if (name == kNoExtendedKey) return kNoKey;
    const ExtendedKey& key = kExtendedKeys[name];
    int held = modifier > 1 ? modifier - 1 : 0;
    uint8_t scan = key.plainScan;
    if (held & 1) scan = key.shiftScan;
    if (held & 4) scan = key.ctrlScan;
    if (held & 2) scan = key.altScan;
    return (uint16_t)(scan << 8);
}

// A byte below 80h on its own: a character with the scan code of its key.
uint16_t AsciiKeyAx(uint8_t byte)
{
    switch (byte) {
    case 0x00: return 0x0300;  // Ctrl-@ (Ctrl-2): character 0
    case 0x08: return 0x0E08;  // Backspace (some terminals send ^H)
    case 0x09: return 0x0F09;  // Tab
    case 0x0A: return 0x1C0A;  // Ctrl-Enter
    case 0x0D: return 0x1C0D;  // Enter
    case 0x1B: return 0x011B;  // Esc
    case 0x1C: return 0x2B1C;  // Ctrl-backslash
    case 0x1D: return 0x1B1D;  // Ctrl-]
    case 0x1E: return 0x071E;  // Ctrl-^
    case 0x1F: return 0x0C1F;  // Ctrl-_
    case 0x7F: return 0x0E08;  // Backspace as terminals send it (DEL)
    default: break;
    }
    if (byte < 0x20) return (uint16_t)(LetterScan((uint8_t)(byte + 0x60)) << 8 | byte);  // Ctrl-letter
    return (uint16_t)(kPrintableScan[byte - 0x20] << 8 | byte);
}

// ESC followed by a byte below 80h: that key with Alt held (character 0).
uint16_t AltKeyAx(uint8_t byte)
{
    switch (byte) {
    case 0x08: case 0x7F: return 0x0E00;  // Alt-Backspace
    case 0x09: return 0xA500;             // Alt-Tab
    case 0x0D: return 0x1C00;             // Alt-Enter
    case 0x20: return 0x3920;             // Alt-Space keeps its character
    default: break;
    }
    if (byte == 0x00 || (byte >= 0x1B && byte < 0x20)) return kNoKey;
    if (byte < 0x20) return (uint16_t)(LetterScan((uint8_t)(byte + 0x60)) << 8);  // Ctrl-Alt-letter
    uint8_t scan = kPrintableScan[byte - 0x20];
    if (byte >= 'A' && byte <= 'Z') return (uint16_t)(scan << 8);
    if (byte >= 'a' && byte <= 'z') return (uint16_t)(scan << 8);
    if (scan >= 0x02 && scan <= 0x0D) scan = (uint8_t)(scan + 0x76);  // Alt-1 .. Alt-= are 78h-83h
    return (uint16_t)(scan << 8);
}

enum ParseStatus { kNeedMore, kDone };

struct ParseResult {
    ParseStatus status;
    int consumed;  // bytes taken from the front of the pending sequence
    uint16_t key;  // kNoKey: the bytes are dropped
    uint16_t secondKey;  // a letter typed as two (Œ as O E), else kNoKey
};

ParseResult NeedMore() { return ParseResult{kNeedMore, 0, kNoKey, kNoKey}; }
ParseResult Done(int consumed, uint16_t key) { return ParseResult{kDone, consumed, key, kNoKey}; }

// CSI: ESC [ parameters (digits and ';') final. p[0..1] is ESC [.
ParseResult ParseCsi(const uint8_t* p, int n)
{
    if (n < 3) return NeedMore();
    if (p[2] == '[') {  // Linux console F1-F5: ESC [ [ A-E
        if (n < 4) return NeedMore();
        uint16_t key = p[3] >= 'A' && p[3] <= 'E' ? ExtendedKeyAx((ExtendedKeyName)(kF1 + p[3] - 'A'), 1) : kNoKey;
        return Done(4, key);
    }
    int parameters[2] = {0, 0};
    int count = 0;
    bool unknownForm = false;  // private markers, sub-parameters, intermediates
    for (int i = 2; i < n; ++i) {
        uint8_t b = p[i];
        if (b >= '0' && b <= '9') {
            if (count < 2 && parameters[count] < 10000) parameters[count] = parameters[count] * 10 + (b - '0');
        } else if (b == ';') {
            ++count;
        } else if (b >= 0x20 && b <= 0x3F) {
            unknownForm = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            if (unknownForm || count > 1) return Done(i + 1, kNoKey);
            int modifier = count == 1 ? parameters[1] : 1;
            if (b == '~') return Done(i + 1, ExtendedKeyAx(KeyOfTildeCode(parameters[0]), modifier));
            if (b == 'Z') return Done(i + 1, 0x0F00);  // Shift-Tab
            return Done(i + 1, ExtendedKeyAx(KeyOfFinal(b), modifier));
        } else {
            return Done(i, kNoKey);  // a broken sequence; the byte starts afresh
        }
    }
    return NeedMore();
}

// SS3: ESC O [modifier digits] final.
ParseResult ParseSs3(const uint8_t* p, int n)
{
    int modifier = 0;
    for (int i = 2; i < n; ++i) {
        uint8_t b = p[i];
        if (b >= '0' && b <= '9') {
            if (modifier < 100) modifier = modifier * 10 + (b - '0');
            continue;
        }
        if (b == 'M') return Done(i + 1, 0x1C0D);  // keypad Enter
        if (b >= 0x40 && b <= 0x7E) return Done(i + 1, ExtendedKeyAx(KeyOfFinal(b), modifier));
        return Done(i, kNoKey);
    }
    return NeedMore();
}

// The letters of U+00C0-U+017F that code page 437 lacks, typed as their
// base letter: "Počítač" keeps its c's (and 1024×768 its x). '-': code
// page 437 has the letter (it stays as it is), or it is no letter, or it is
// one of kTwoLetters.
const uint32_t kBaseLettersFirst = 0xC0;
const char kBaseLetters[] =
    "AAAA----E-EEIIII"  // 00C0 ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ
    "D-OOOO-xOUUU-Y--"  // 00D0 ÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß
    "---a------------"  // 00E0 àáâãäåæçèéêëìíîï
    "d----o--o----y--"  // 00F0 ðñòóôõö÷øùúûüýþÿ
    "AaAaAaCcCcCcCcDd"  // 0100 ĀāĂăĄąĆćĈĉĊċČčĎď
    "DdEeEeEeEeEeGgGg"  // 0110 ĐđĒēĔĕĖėĘęĚěĜĝĞğ
    "GgGgHhHhIiIiIiIi"  // 0120 ĠġĢģĤĥĦħĨĩĪīĬĭĮį
    "Ii--JjKkkLlLlLlL"  // 0130 İıĲĳĴĵĶķĸĹĺĻļĽľĿ
    "lLlNnNnNn-NnOoOo"  // 0140 ŀŁłŃńŅņŇňŉŊŋŌōŎŏ
    "Oo--RrRrRrSsSsSs"  // 0150 ŐőŒœŔŕŖŗŘřŚśŜŝŞş
    "SsTtTtTtUuUuUuUu"  // 0160 ŠšŢţŤťŦŧŨũŪūŬŭŮů
    "UuUuWwYyYZzZzZzs";  // 0170 ŰűŲųŴŵŶŷŸŹźŻżŽžſ
static_assert(sizeof kBaseLetters == 0x180 - kBaseLettersFirst + 1, "one letter for each of U+00C0-U+017F");

// Outside that range or two letters for one: the ligatures, thorn, the
// Romanian comma letters and the no-break space some layouts type with AltGr.
struct LetterStandIn {
    uint32_t codePoint;
    char text[3];
};
const LetterStandIn kTwoLetters[] = {
    {0x00A0, " "},  {0x00DE, "Th"}, {0x00FE, "th"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0149, "'n"},
    {0x0152, "OE"}, {0x0153, "oe"}, {0x0218, "S"},  {0x0219, "s"},  {0x021A, "T"},  {0x021B, "t"},
};

// The key of a letter that code page 437 lacks, as if its base letter had
// been typed; kNoKey when there is none.
ParseResult StandInKeys(int consumed, uint32_t codePoint)
{
    char text[3] = {0, 0, 0};
    if (codePoint >= kBaseLettersFirst && codePoint < 0x180 && kBaseLetters[codePoint - kBaseLettersFirst] != '-')
        text[0] = kBaseLetters[codePoint - kBaseLettersFirst];
    for (const LetterStandIn& standIn : kTwoLetters)
        if (standIn.codePoint == codePoint) {
            text[0] = standIn.text[0];
            text[1] = standIn.text[1];
        }
    ParseResult result = Done(consumed, text[0] != 0 ? AsciiKeyAx((uint8_t)text[0]) : kNoKey);
    if (text[1] != 0) result.secondKey = AsciiKeyAx((uint8_t)text[1]);
    return result;
}

// A UTF-8 character from the terminal: its CP437 code, when code page 437
// has the glyph, as a key without a scan code; a Latin letter it lacks as
// its base letter.
ParseResult ParseUtf8(const uint8_t* p, int n)
{
    uint8_t lead = p[0];
    int size;
    uint32_t codePoint;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        codePoint = lead & 0x07;
    } else {
        return Done(1, kNoKey);
    }
    for (int i = 1; i < size; ++i) {
        if (i >= n) return NeedMore();
        if ((p[i] & 0xC0) != 0x80) return Done(i, kNoKey);
        codePoint = codePoint << 6 | (p[i] & 0x3F);
    }
    static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[size] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return Done(size, kNoKey);
    int code = Cp437FromUnicode(codePoint);
    if (code < 0) return StandInKeys(size, codePoint);
    // A typed picture glyph (the heart of 03h, say) never becomes a control key.
    if (code < 0x80) return Done(size, kNoKey);
    return Done(size, (uint16_t)code);
}

ParseResult Parse(const uint8_t* p, int n)
{
    if (p[0] >= 0x80) return ParseUtf8(p, n);
    if (p[0] != kEsc) return Done(1, AsciiKeyAx(p[0]));
    if (n < 2) return NeedMore();
    if (p[1] == '[') return ParseCsi(p, n);
    if (p[1] == 'O') return ParseSs3(p, n);
    if (p[1] == kEsc || p[1] >= 0x80) return Done(1, AsciiKeyAx(kEsc));
    return Done(2, AltKeyAx(p[1]));
}

void Drop(KeyDecoder* decoder, int count)
{
    for (int i = count; i < decoder->length; ++i) decoder->pending[i - count] = decoder->pending[i];
    decoder->length -= count;
}

// Turns complete sequences at the front of the pending bytes into keys.
int DecodePending(KeyDecoder* decoder, uint16_t* keys)
{
    int keyCount = 0;
    while (decoder->length > 0) {
        ParseResult result = Parse(decoder->pending, decoder->length);
        if (result.status == kNeedMore) {
            if (decoder->length < kKeySequenceMax) break;
            // Too long to be a key: drop it up to its final byte.
            decoder->skippingSequence = decoder->pending[0] == kEsc;
            result = Done(decoder->length, kNoKey);
        }
        if (result.key != kNoKey) keys[keyCount++] = result.key;
        if (result.secondKey != kNoKey) keys[keyCount++] = result.secondKey;
        Drop(decoder, result.consumed);
    }
    return keyCount;
}

}  // namespace

int DecodeKeyByte(KeyDecoder* decoder, uint8_t byte, uint16_t* keys)
{
    if (decoder->skippingSequence) {
        if (byte >= 0x20 && byte <= 0x3F) return 0;  // parameters and intermediates
        decoder->skippingSequence = false;
        if (byte >= 0x40 && byte <= 0x7E) return 0;  // its final byte
    }
    decoder->pending[decoder->length++] = byte;
    return DecodePending(decoder, keys);
}

bool KeyDecoderWaiting(const KeyDecoder* decoder)
{
    // An overlong sequence being dropped waits for its end too: without the
    // flush of a pause, keys typed after a cut one would be taken for its rest.
    return decoder->length > 0 || decoder->skippingSequence;
}

int FlushKeyDecoder(KeyDecoder* decoder, uint16_t* keys)
{
    int keyCount = 0;
    if (decoder->length == 1 && decoder->pending[0] == kEsc) {
        keys[keyCount++] = AsciiKeyAx(kEsc);
    } else if (decoder->length == 2 && decoder->pending[0] == kEsc) {
        uint16_t key = AltKeyAx(decoder->pending[1]);  // ESC [ or ESC O alone: Alt+[ or Alt+O
        if (key != kNoKey) keys[keyCount++] = key;
    }
    decoder->length = 0;
    decoder->skippingSequence = false;
    return keyCount;
}
