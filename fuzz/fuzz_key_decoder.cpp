// The Linux key decoder fed terminal bytes with pauses between them (a pause:
// no byte within the escape timeout, when the terminal flushes a waiting
// decoder). The input is a list of pieces: raw bytes, pauses, and known keys
// whose bytes the terminal sends for one key press.
// Properties: no more keys than bytes (none duplicated); every key a valid
// BIOS keystroke; a plain byte (below 80h, not ESC) sent while the decoder
// waits for nothing is its key at once, and a known key sent then gives
// exactly its keystroke when the next pause comes (none lost, whatever came
// before); after a pause the decoder holds nothing; and feeding the same
// bytes in one piece or cut at any point where the decoder waits for nothing
// (a pause there) gives the same keys.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "platform/common/cp437.h"
#include "platform/host/key_decoder.h"

namespace {

[[noreturn]] void Fail(const char* property, const std::string& detail)
{
    fprintf(stderr, "\nPROPERTY FAILED: %s\n  %s\n", property, detail.c_str());
    abort();
}

void Check(bool holds, const char* property, const std::string& detail = "")
{
    if (!holds) Fail(property, detail);
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char one[4];
    for (uint8_t b : bytes) {
        snprintf(one, sizeof one, "%02X ", b);
        text += one;
    }
    return text;
}

struct KnownKey {
    const char* bytes;
    uint16_t keystroke;
};

// Keys as terminals send them, with the keystroke the BIOS would give.
const KnownKey kKnownKeys[] = {
    {"a", 0x1E61},        {"Z", 0x2C5A},          {"1", 0x0231},        {" ", 0x3920},
    {"\r", 0x1C0D},       {"\x7f", 0x0E08},       {"\t", 0x0F09},       {"\x03", 0x2E03},
    {"\x1b[A", 0x4800},   {"\x1bOB", 0x5000},     {"\x1b[C", 0x4D00},   {"\x1b[1;5D", 0x7300},
    {"\x1b[3~", 0x5300},  {"\x1b[15~", 0x3F00},   {"\x1b[24;2~", 0x8800}, {"\x1b[[A", 0x3B00},
    {"\x1bOM", 0x1C0D},   {"\x1b[Z", 0x0F00},     {"\x1bx", 0x2D00},    {"\xc3\xa9", 0x0082},  // e acute
    {"\xe2\x96\x88", 0x00DB},  // full block
    {"\xc4\x8d", 0x2E63},      // c with caron, typed as c
    {"\x1b", 0x011B},            // Esc: a lone ESC, once the pause comes
};
const int kKnownKeyCount = sizeof kKnownKeys / sizeof kKnownKeys[0];

struct Step {
    enum Kind { kByte, kPause } kind;
    uint8_t byte;
    int knownKey;  // the known key this byte ends, or -1
};

// Feeds the steps as the terminal would; keys of each step in order.
struct Run {
    std::vector<uint16_t> keys;
    std::vector<size_t> keysAfterStep;  // keys.size() after each step
    std::vector<bool> waitingAfterStep;
};

Run Feed(const std::vector<Step>& steps, size_t pauseAt = (size_t)-1)
{
    Run run;
    KeyDecoder decoder = {};
    uint16_t out[kDecodedKeysMax];
    size_t bytesFed = 0;
    auto pause = [&]() {
        // The terminal flushes only a decoder that says it waits.
        if (!KeyDecoderWaiting(&decoder)) return;
        int count = FlushKeyDecoder(&decoder, out);
        Check(count >= 0 && count <= 1, "a flush gives at most one key", std::to_string(count));
        run.keys.insert(run.keys.end(), out, out + count);
        Check(!KeyDecoderWaiting(&decoder), "after a pause the decoder holds nothing");
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == Step::kPause) {
            pause();
        } else {
            int count = DecodeKeyByte(&decoder, steps[i].byte, out);
            ++bytesFed;
            Check(count >= 0 && count <= kDecodedKeysMax, "a byte gives at most kDecodedKeysMax keys");
            run.keys.insert(run.keys.end(), out, out + count);
            Check(decoder.length >= 0 && decoder.length < kKeySequenceMax, "the pending sequence stays in bounds",
                  std::to_string(decoder.length));
        }
        Check(run.keys.size() <= bytesFed, "never more keys than bytes",
              std::to_string(run.keys.size()) + " keys from " + std::to_string(bytesFed) + " bytes");
        if (i == pauseAt) pause();
        run.keysAfterStep.push_back(run.keys.size());
        run.waitingAfterStep.push_back(KeyDecoderWaiting(&decoder));
    }
    pause();
    return run;
}

// A BIOS keystroke: a character with or without a scan code, or a scan code
// alone; never 0000h (Ctrl-Break, which no terminal sends).
bool ValidKeystroke(uint16_t key)
{
    uint8_t scan = (uint8_t)(key >> 8);
    uint8_t character = (uint8_t)key;
    if (key == 0) return false;
    if (scan == 0) return character >= 0x80 && Cp437FromUnicode(kCp437Unicode[character]) == character;
    return scan <= 0xA6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pieces: FFh pause, FEh n a known key, any other byte as it is.
    std::vector<Step> steps;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            steps.push_back(Step{Step::kPause, 0, -1});
        } else if (data[i] == 0xFE && i + 1 < size) {
            int known = data[++i] % kKnownKeyCount;
            std::string bytes = kKnownKeys[known].bytes;
            for (size_t b = 0; b < bytes.size(); ++b)
                steps.push_back(Step{Step::kByte, (uint8_t)bytes[b], b + 1 == bytes.size() ? known : -1});
        } else {
            steps.push_back(Step{Step::kByte, data[i], -1});
        }
    }
    std::vector<uint8_t> bytes;
    for (const Step& s : steps)
        if (s.kind == Step::kByte) bytes.push_back(s.byte);

    Run whole = Feed(steps);
    for (uint16_t key : whole.keys) {
        char detail[64];
        snprintf(detail, sizeof detail, "%04X", key);
        Check(ValidKeystroke(key), "every key is a valid BIOS keystroke", std::string(detail) + " from " + Hex(bytes));
    }

    // A byte below 80h other than ESC, where the decoder waits for nothing, is
    // one key of that character at once (DEL is Backspace's 08h).
    for (size_t i = 0; i < steps.size(); ++i) {
        uint8_t byte = steps[i].byte;
        if (steps[i].kind != Step::kByte || byte >= 0x80 || byte == 0x1B) continue;
        if (i > 0 && whole.waitingAfterStep[i - 1]) continue;
        size_t before = i == 0 ? 0 : whole.keysAfterStep[i - 1];
        uint8_t character = byte == 0x7F ? 0x08 : byte;
        Check(whole.keysAfterStep[i] == before + 1 && (uint8_t)whole.keys[before] == character,
              "a plain byte to a decoder that waits for nothing is its key at once",
              "byte " + std::to_string(byte) + " at step " + std::to_string(i) + " of " + Hex(bytes));
    }

    // A known key that starts where the decoder waits for nothing, followed by
    // a pause, gives exactly its keystroke.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].knownKey < 0) continue;
        size_t length = std::string(kKnownKeys[steps[i].knownKey].bytes).size();
        size_t first = i + 1 - length;
        bool freshStart = first == 0 || !whole.waitingAfterStep[first - 1];
        bool pauseNext = i + 1 == steps.size() || steps[i + 1].kind == Step::kPause;
        if (!freshStart || !pauseNext) continue;
        // Keys before this key's bytes, and after them and the pause.
        size_t before = first == 0 ? 0 : whole.keysAfterStep[first - 1];
        size_t after = i + 1 == steps.size() ? whole.keys.size() : whole.keysAfterStep[i + 1];
        std::vector<uint16_t> given(whole.keys.begin() + before, whole.keys.begin() + after);
        Check(given.size() == 1 && given[0] == kKnownKeys[steps[i].knownKey].keystroke,
              "a key sent to a decoder that waits for nothing gives exactly its keystroke",
              std::string("key ") + std::to_string(steps[i].knownKey) + " at step " + std::to_string(i) + " of " +
                  Hex(bytes) + ": " + std::to_string(given.size()) + " keys");
    }

    // A pause where the decoder waits for nothing changes nothing.
    for (size_t cut = 0; cut + 1 < steps.size() && cut < 64; ++cut) {
        if (whole.waitingAfterStep[cut]) continue;
        Check(Feed(steps, cut).keys == whole.keys, "a pause where the decoder waits for nothing changes no key",
              "pause after step " + std::to_string(cut) + " of " + Hex(bytes));
    }
    return 0;
}
