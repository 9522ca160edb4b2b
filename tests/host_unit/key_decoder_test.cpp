// Terminal bytes to BIOS keystrokes (scan code high, character low).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/host/key_decoder.h"

namespace {

struct KeyCase {
    const char* name;
    std::string bytes;
    bool pauseAfter;  // no further byte within the escape timeout
    std::vector<uint16_t> keys;
};

std::vector<uint16_t> Decode(const std::string& bytes, bool pauseAfter)
{
    KeyDecoder decoder = {};
    std::vector<uint16_t> keys;
    uint16_t out[kDecodedKeysMax];
    for (unsigned char byte : bytes) {
        int count = DecodeKeyByte(&decoder, byte, out);
        keys.insert(keys.end(), out, out + count);
    }
    if (pauseAfter) {
        int count = FlushKeyDecoder(&decoder, out);
        keys.insert(keys.end(), out, out + count);
    }
    return keys;
}

const KeyCase kKeyCases[] = {
    // Characters with the scan code of their key.
    {"letter", "a", false, {0x1E61}},
    {"shifted_letter", "A", false, {0x1E41}},
    {"digit", "1", false, {0x0231}},
    {"shifted_digit", "!", false, {0x0221}},
    {"space", " ", false, {0x3920}},
    {"tilde", "~", false, {0x297E}},
    {"enter", "\r", false, {0x1C0D}},
    {"ctrl_enter", "\n", false, {0x1C0A}},
    {"backspace_del", "\x7f", false, {0x0E08}},
    {"backspace_ctrl_h", "\x08", false, {0x0E08}},
    {"tab", "\t", false, {0x0F09}},
    {"ctrl_c", "\x03", false, {0x2E03}},
    {"ctrl_a", "\x01", false, {0x1E01}},
    {"ctrl_z", "\x1a", false, {0x2C1A}},
    {"ctrl_space", std::string(1, '\0'), false, {0x0300}},
    // Cursor and editing keys, CSI and SS3 forms.
    {"up_csi", "\x1b[A", false, {0x4800}},
    {"up_ss3", "\x1bOA", false, {0x4800}},
    {"down", "\x1b[B", false, {0x5000}},
    {"right", "\x1b[C", false, {0x4D00}},
    {"left", "\x1b[D", false, {0x4B00}},
    {"home_xterm", "\x1b[H", false, {0x4700}},
    {"end_xterm", "\x1b[F", false, {0x4F00}},
    {"home_ss3", "\x1bOH", false, {0x4700}},
    {"home_tmux", "\x1b[1~", false, {0x4700}},
    {"end_tmux", "\x1b[4~", false, {0x4F00}},
    {"home_rxvt", "\x1b[7~", false, {0x4700}},
    {"insert", "\x1b[2~", false, {0x5200}},
    {"delete", "\x1b[3~", false, {0x5300}},
    {"page_up", "\x1b[5~", false, {0x4900}},
    {"page_down", "\x1b[6~", false, {0x5100}},
    {"shift_tab", "\x1b[Z", false, {0x0F00}},
    // Function keys.
    {"f1_ss3", "\x1bOP", false, {0x3B00}},
    {"f4_ss3", "\x1bOS", false, {0x3E00}},
    {"f1_rxvt", "\x1b[11~", false, {0x3B00}},
    {"f1_linux", "\x1b[[A", false, {0x3B00}},
    {"f5_linux", "\x1b[[E", false, {0x3F00}},
    {"f5", "\x1b[15~", false, {0x3F00}},
    {"f6", "\x1b[17~", false, {0x4000}},
    {"f10", "\x1b[21~", false, {0x4400}},
    {"f11", "\x1b[23~", false, {0x8500}},
    {"f12", "\x1b[24~", false, {0x8600}},
    // Modifiers as CSI 1;m X, m = 1 + Shift + 2 Alt + 4 Ctrl.
    {"shift_f1", "\x1b[1;2P", false, {0x5400}},
    {"ctrl_f1", "\x1b[1;5P", false, {0x5E00}},
    {"alt_f1", "\x1b[1;3P", false, {0x6800}},
    {"shift_f5", "\x1b[15;2~", false, {0x5800}},
    {"alt_f10", "\x1b[21;3~", false, {0x7100}},
    {"shift_f11", "\x1b[23;2~", false, {0x8700}},
    {"ctrl_f12", "\x1b[24;5~", false, {0x8A00}},
    {"alt_f12", "\x1b[24;3~", false, {0x8C00}},
    {"shift_f1_ss3", "\x1bO2P", false, {0x5400}},
    {"shift_up", "\x1b[1;2A", false, {0x4800}},
    {"ctrl_up", "\x1b[1;5A", false, {0x8D00}},
    {"ctrl_left", "\x1b[1;5D", false, {0x7300}},
    {"alt_down", "\x1b[1;3B", false, {0xA000}},
    {"ctrl_alt_up_alt_wins", "\x1b[1;7A", false, {0x9800}},
    {"ctrl_delete", "\x1b[3;5~", false, {0x9300}},
    {"ctrl_page_up", "\x1b[5;5~", false, {0x8400}},
    // Alt as an ESC prefix: character 0, the scan code of the key.
    {"alt_x", "\x1bx", false, {0x2D00}},
    {"alt_shift_x", "\x1bX", false, {0x2D00}},
    {"alt_1", "\x1b" "1", false, {0x7800}},
    {"alt_0", "\x1b" "0", false, {0x8100}},
    {"alt_equals", "\x1b=", false, {0x8300}},
    {"alt_backspace", "\x1b\x7f", false, {0x0E00}},
    // A lone ESC is Esc only once the terminal pauses.
    {"esc_waits", "\x1b", false, {}},
    {"esc_alone", "\x1b", true, {0x011B}},
    {"esc_twice", "\x1b\x1b", true, {0x011B, 0x011B}},
    {"esc_then_up", "\x1b\x1b[A", false, {0x011B, 0x4800}},
    {"alt_bracket_alone", "\x1b[", true, {0x1A00}},
    {"alt_o_alone", "\x1bO", true, {0x1800}},
    {"cut_off_sequence", "\x1b[1;", true, {}},
    // UTF-8 from the terminal, back to code page 437.
    {"e_acute", "\xc3\xa9", false, {0x0082}},
    {"light_shade", "\xe2\x96\x91", false, {0x00B0}},
    {"double_frame_corner", "\xe2\x95\x94", false, {0x00C9}},
    {"no_cp437_glyph", "\xe2\x82\xac", false, {}},
    // Latin letters code page 437 lacks: the base letter, as its key types it.
    {"c_caron", "\xc4\x8d", false, {0x2E63}},
    {"capital_c_caron", "\xc4\x8c", false, {0x2E43}},
    {"u_ring", "\xc5\xaf", false, {0x1675}},
    {"r_caron", "\xc5\x99", false, {0x1372}},
    {"y_acute", "\xc3\xbd", false, {0x1579}},
    {"capital_a_acute", "\xc3\x81", false, {0x1E41}},
    {"l_stroke", "\xc5\x82", false, {0x266C}},
    {"o_double_acute", "\xc5\x91", false, {0x186F}},
    {"z_dot", "\xc5\xbc", false, {0x2C7A}},
    {"romanian_s_comma", "\xc8\x99", false, {0x1F73}},
    {"oe_ligature_two_letters", "\xc5\x93", false, {0x186F, 0x1265}},
    {"multiplication_sign", "1024\xc3\x97" "768", false, {0x0231, 0x0B30, 0x0332, 0x0534, 0x2D78, 0x0837, 0x0736, 0x0938}},
    {"no_break_space", "\xc2\xa0", false, {0x3920}},
    {"combining_caron_dropped", "c\xcc\x8c", false, {0x2E63}},
    {"letters_of_code_page_437_stay", "\xc3\xa1\xc3\xad\xc3\xb1\xc3\x9c\xc3\x9f", false, {0xA0, 0xA1, 0xA4, 0x9A, 0xE1}},
    {"no_letter_stays_dropped", "\xc2\xa9", false, {}},
    {"picture_glyph_is_no_control_key", "\xe2\x99\xa5", false, {}},
    {"lone_continuation", "\x80" "a", false, {0x1E61}},
    {"broken_sequence_keeps_next", "\xc3" "a", false, {0x1E61}},
    {"overlong_form", "\xc0\xa9", false, {}},
    {"surrogate", "\xed\xa0\x80", false, {}},
    // Typed ahead: every key, in order.
    {"keys_in_order", "ab\x1b[Ac\r", false, {0x1E61, 0x3062, 0x4800, 0x2E63, 0x1C0D}},
    {"ctrl_c_between_keys", "x\x03y", false, {0x2D78, 0x2E03, 0x1579}},
    // Sequences that are no key are dropped whole.
    {"bracketed_paste_mark", "\x1b[200~a", false, {0x1E61}},
    {"device_attributes_reply", "\x1b[?1;2ca", false, {0x1E61}},
    {"unknown_tilde_code", "\x1b[99~", false, {}},
    {"overlong_csi", "\x1b[" + std::string(30, '1') + "Aa", false, {0x1E61}},
};

class KeyDecoderTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, GivesBiosKeystrokes)
{
    const KeyCase& row = GetParam();
    std::vector<uint16_t> keys = Decode(row.bytes, row.pauseAfter);
    EXPECT_EQ(keys, row.keys);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyDecoder, SequenceSplitOverReadsIsOneKey)
{
    KeyDecoder decoder = {};
    uint16_t out[kDecodedKeysMax];
    EXPECT_EQ(DecodeKeyByte(&decoder, 0x1B, out), 0);
    EXPECT_TRUE(KeyDecoderWaiting(&decoder));
    EXPECT_EQ(DecodeKeyByte(&decoder, '[', out), 0);
    EXPECT_EQ(DecodeKeyByte(&decoder, '2', out), 0);
    EXPECT_EQ(DecodeKeyByte(&decoder, '4', out), 0);
    ASSERT_EQ(DecodeKeyByte(&decoder, '~', out), 1);
    EXPECT_EQ(out[0], 0x8600);
    EXPECT_FALSE(KeyDecoderWaiting(&decoder));
}

// An overlong sequence cut off by a pause: the terminal flushes the waiting
// decoder, and the keys typed after the pause are keys, not its rest.
TEST(KeyDecoder, PauseEndsACutOffOverlongSequence)
{
    KeyDecoder decoder = {};
    uint16_t out[kDecodedKeysMax];
    for (char byte : std::string("\x1b[1;2;3;4;5;6;7;8;9")) EXPECT_EQ(DecodeKeyByte(&decoder, (uint8_t)byte, out), 0);
    // The terminal flushes only a decoder that waits.
    EXPECT_TRUE(KeyDecoderWaiting(&decoder));
    if (KeyDecoderWaiting(&decoder)) {
        EXPECT_EQ(FlushKeyDecoder(&decoder, out), 0);
    }
    EXPECT_FALSE(KeyDecoderWaiting(&decoder));
    std::vector<uint16_t> keys;
    for (uint8_t byte : {'1', ' ', 'a'}) {
        int count = DecodeKeyByte(&decoder, byte, out);
        keys.insert(keys.end(), out, out + count);
    }
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x0231, 0x3920, 0x1E61}));
}

// Every printable ASCII character keeps its code, with a scan code of the
// PC keyboard, so ReadKey sees exactly the character typed.
TEST(KeyDecoder, PrintableCharactersKeepTheirCode)
{
    for (int c = 0x20; c < 0x7F; ++c) {
        std::vector<uint16_t> keys = Decode(std::string(1, (char)c), false);
        ASSERT_EQ(keys.size(), 1u) << c;
        EXPECT_EQ(keys[0] & 0xFF, c);
        EXPECT_GE(keys[0] >> 8, 0x02) << c;
        EXPECT_LE(keys[0] >> 8, 0x39) << c;
    }
}

// The letters of Czech, Slovak, Polish and Hungarian that code page 437
// lacks, typed as the keys of their base letters.
TEST(KeyDecoder, ALetterCodePage437LacksIsItsBaseLetter)
{
    const struct {
        const char* typed;
        const char* base;
    } cases[] = {
        {"čďěňřšťůžý", "cdenrstuzy"},
        {"ČĎĚŇŘŠŤŮŽÝ", "CDENRSTUZY"},
        {"ľĺŕĽĹŔ", "llrLLR"},
        {"ąćęłńśźżŁĄ", "acelnszzLA"},
        {"őűŐŰ", "ouOU"},
        {"Počítač", "Poc\xa1" "tac"},  // i with acute is code page 437's A1h
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> expected;
        for (const char* b = c.base; *b != 0; ++b) {
            std::vector<uint16_t> key = Decode(std::string(1, *b), false);
            if ((uint8_t)*b >= 0x80) key = {(uint16_t)(uint8_t)*b};
            expected.insert(expected.end(), key.begin(), key.end());
        }
        EXPECT_EQ(Decode(c.typed, false), expected) << c.base;
    }
}

// Every letter of Latin-1 and Latin Extended-A is typed as something: its
// code page 437 code or one or two ASCII letters, never a control key.
TEST(KeyDecoder, NoLatinLetterIsDropped)
{
    for (uint32_t codePoint = 0xC0; codePoint < 0x180; ++codePoint) {
        if (codePoint == 0xF7) continue;  // the division sign, which code page 437 has
        std::string bytes = {(char)(0xC0 | codePoint >> 6), (char)(0x80 | (codePoint & 0x3F))};
        std::vector<uint16_t> keys = Decode(bytes, false);
        ASSERT_FALSE(keys.empty()) << std::hex << codePoint;
        for (uint16_t key : keys) {
            uint8_t character = key & 0xFF;
            bool asciiLetter = (character | 0x20) >= 'a' && (character | 0x20) <= 'z';
            EXPECT_TRUE(character >= 0x80 || asciiLetter || character == '\'' || codePoint == 0xD7)
                << std::hex << codePoint << " gives " << key;
        }
    }
}

}  // namespace
