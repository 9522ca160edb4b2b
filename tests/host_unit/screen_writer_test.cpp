// The bytes that mirror the cell buffer on the terminal.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>
#include <functional>
#include <string>
#include "platform/common/cp437.h"
#include "platform/host/screen_writer.h"

namespace {

struct Terminal {
    uint8_t bytes[65536];
    OutputBuffer out = {bytes, sizeof bytes, 0, -1, false, 0};
    TerminalShadow shadow;
    TextScreen screen;

    Terminal()
    {
        ScreenSetMode3(&screen);
        ForgetTerminal(&shadow);
        shadow.visibleColumns = kScreenColumns;
        shadow.visibleRows = kScreenRows;
    }

    // The bytes of one update.
    std::string Update()
    {
        out.length = 0;
        ComposeScreenUpdate(&screen, &shadow, &out);
        EXPECT_FALSE(out.failed);
        return std::string((const char*)bytes, out.length);
    }

    void Put(int column, int row, uint8_t character, uint8_t attribute)
    {
        screen.cells[(row * kScreenColumns + column) * 2] = character;
        screen.cells[(row * kScreenColumns + column) * 2 + 1] = attribute;
    }
};

struct UpdateCase {
    const char* name;
    std::function<void(Terminal&)> change;  // after a first full draw of mode 3
    std::string bytes;
};

const UpdateCase kUpdateCases[] = {
    {"nothing_changed", [](Terminal&) {}, ""},
    {"cell_rewritten_with_same_value", [](Terminal& t) { t.Put(5, 5, ' ', 7); }, ""},
    {"one_cell", [](Terminal& t) { t.Put(10, 5, 'A', 7); }, "\x1b[6;11HA\x1b[1;1H"},
    {"adjacent_cells_one_run", [](Terminal& t) { t.Put(10, 5, 'A', 7); t.Put(11, 5, 'B', 7); },
     "\x1b[6;11HAB\x1b[1;1H"},
    {"gap_makes_two_runs", [](Terminal& t) { t.Put(10, 5, 'A', 7); t.Put(13, 5, 'B', 7); },
     "\x1b[6;11HA\x1b[6;14HB\x1b[1;1H"},
    {"runs_on_two_rows", [](Terminal& t) { t.Put(79, 0, 'A', 7); t.Put(0, 1, 'B', 7); },
     "\x1b[1;80HA\x1b[2;1HB\x1b[1;1H"},
    {"attribute_only", [](Terminal& t) { t.Put(0, 24, ' ', 0x70); }, "\x1b[25;1H\x1b[0;30;47m \x1b[1;1H"},
    {"bright_on_blue", [](Terminal& t) { t.Put(0, 0, 'x', 0x1F); }, "\x1b[1;1H\x1b[0;97;44mx\x1b[1;1H"},
    {"blinking_yellow", [](Terminal& t) { t.Put(0, 0, 'x', 0x8E); }, "\x1b[1;1H\x1b[0;93;40;5mx\x1b[1;1H"},
    {"red_on_cyan", [](Terminal& t) { t.Put(0, 0, 'x', 0x34); }, "\x1b[1;1H\x1b[0;31;46mx\x1b[1;1H"},
    {"dark_grey_on_brown", [](Terminal& t) { t.Put(0, 0, 'x', 0x68); }, "\x1b[1;1H\x1b[0;90;43mx\x1b[1;1H"},
    {"one_sgr_per_attribute_run",
     [](Terminal& t) { t.Put(0, 0, 'a', 0x0C); t.Put(1, 0, 'b', 0x0C); t.Put(2, 0, 'c', 0x07); },
     "\x1b[1;1H\x1b[0;91;40mab\x1b[0;37;40mc\x1b[1;1H"},
    {"escape_byte_as_arrow", [](Terminal& t) { t.Put(0, 0, 0x1B, 7); }, "\x1b[1;1H\xe2\x86\x90\x1b[1;1H"},
    {"bell_byte_as_bullet", [](Terminal& t) { t.Put(0, 0, 0x07, 7); }, "\x1b[1;1H\xe2\x80\xa2\x1b[1;1H"},
    {"cr_and_lf_bytes", [](Terminal& t) { t.Put(0, 0, 0x0D, 7); t.Put(1, 0, 0x0A, 7); },
     "\x1b[1;1H\xe2\x99\xaa\xe2\x97\x99\x1b[1;1H"},
    {"zero_and_ff_blank", [](Terminal& t) { t.Put(0, 0, 0x00, 7); t.Put(1, 0, 0xFF, 7); }, "\x1b[1;1H  \x1b[1;1H"},
    {"frame_corner", [](Terminal& t) { t.Put(0, 0, 0xC9, 7); }, "\x1b[1;1H\xe2\x95\x94\x1b[1;1H"},
    {"cursor_moved_only", [](Terminal& t) { t.screen.cursorColumn = 5; t.screen.cursorRow = 13; }, "\x1b[14;6H"},
    {"cursor_off_screen_hidden", [](Terminal& t) { t.screen.cursorRow = 25; }, "\x1b[?25l"},
};

class ScreenUpdateTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(ScreenUpdateTest, SendsOnlyTheChange)
{
    Terminal terminal;
    terminal.Update();
    GetParam().change(terminal);
    EXPECT_EQ(terminal.Update(), GetParam().bytes);
    EXPECT_EQ(terminal.Update(), "") << "a second update has nothing to send";
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenUpdateTest, testing::ValuesIn(kUpdateCases),
                         [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

TEST(ScreenWriter, FirstDrawSendsEveryRowWithOneColour)
{
    Terminal terminal;
    std::string bytes = terminal.Update();
    std::string expected;
    for (int row = 1; row <= kScreenRows; ++row) {
        expected += "\x1b[" + std::to_string(row) + ";1H";
        if (row == 1) expected += "\x1b[0;37;40m";
        expected += std::string(kScreenColumns, ' ');
    }
    expected += "\x1b[1;1H\x1b[?25h";
    EXPECT_EQ(bytes, expected);
}

TEST(ScreenWriter, HiddenCursorIsShownWhenBackOnScreen)
{
    Terminal terminal;
    terminal.screen.cursorRow = 30;
    terminal.Update();
    terminal.screen.cursorRow = 3;
    EXPECT_EQ(terminal.Update(), "\x1b[4;1H\x1b[?25h");
}

TEST(ScreenWriter, ForgottenTerminalIsDrawnAgain)
{
    Terminal terminal;
    std::string first = terminal.Update();
    ForgetTerminal(&terminal.shadow);
    EXPECT_EQ(terminal.Update(), first);
}

// A small terminal gets the cells that fit; the rest follow once it grows.
TEST(ScreenWriter, ClippedToTheVisibleCells)
{
    Terminal terminal;
    terminal.shadow.visibleColumns = 2;
    terminal.shadow.visibleRows = 1;
    terminal.Put(0, 0, 'a', 7);
    terminal.Put(2, 0, 'c', 7);
    terminal.Put(0, 1, 'd', 7);
    EXPECT_EQ(terminal.Update(), "\x1b[1;1H\x1b[0;37;40ma \x1b[1;1H\x1b[?25h");
    terminal.shadow.visibleColumns = kScreenColumns;
    terminal.shadow.visibleRows = kScreenRows;
    std::string grown = terminal.Update();
    EXPECT_NE(grown.find("\x1b[1;1Ha c"), std::string::npos);
    EXPECT_NE(grown.find("\x1b[2;1Hd "), std::string::npos);
}

// Strips CSI sequences (ESC [ params final); what is left must be text only.
std::string TextOutsideSequences(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
            continue;
        }
        text += bytes[i];
    }
    return text;
}

std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string codePoints;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        int size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t codePoint = size == 1 ? lead : size == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (int k = 1; k < size; ++k) codePoint = codePoint << 6 | (text[i + k] & 0x3F);
        codePoints += codePoint;
        i += size;
    }
    return codePoints;
}

// Every byte a file can hold, in every attribute: the terminal gets glyphs,
// never a control code of its own.
TEST(ScreenWriter, EveryByteArrivesAsItsGlyph)
{
    Terminal terminal;
    for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
        terminal.screen.cells[i * 2] = (uint8_t)i;
        terminal.screen.cells[i * 2 + 1] = (uint8_t)(i * 7);
    }
    std::string text = TextOutsideSequences(terminal.Update());
    for (unsigned char byte : text) {
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << (int)byte << " reached the terminal";
    }
    std::u32string glyphs = DecodeUtf8(text);
    ASSERT_EQ(glyphs.size(), (size_t)(kScreenColumns * kScreenRows));
    for (int i = 0; i < kScreenColumns * kScreenRows; ++i) ASSERT_EQ(glyphs[i], kCp437Unicode[i & 0xFF]) << i;
}

TEST(OutputBuffer, OverflowWithoutTerminalIsNoted)
{
    uint8_t bytes[4];
    OutputBuffer out = {bytes, sizeof bytes, 0, -1, false, 0};
    PutText(&out, "abcd");
    EXPECT_FALSE(out.failed);
    PutText(&out, "e");
    EXPECT_TRUE(out.failed);
}

// A full buffer goes out to its file descriptor and filling goes on.
TEST(OutputBuffer, FullBufferIsWrittenOut)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    uint8_t bytes[4];
    OutputBuffer out = {bytes, sizeof bytes, 0, pipeEnds[1], false, 0};
    PutText(&out, "0123456789");
    EXPECT_TRUE(FlushOutput(&out));
    close(pipeEnds[1]);
    char received[32] = {};
    EXPECT_EQ(read(pipeEnds[0], received, sizeof received), 10);
    EXPECT_STREQ(received, "0123456789");
    close(pipeEnds[0]);
}

TEST(OutputBuffer, FailedWriteIsReported)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    signal(SIGPIPE, SIG_IGN);
    uint8_t bytes[16];
    OutputBuffer out = {bytes, sizeof bytes, 0, pipeEnds[1], false, 0};
    PutText(&out, "x");
    EXPECT_FALSE(FlushOutput(&out));
    EXPECT_EQ(out.error, EPIPE);
    close(pipeEnds[1]);
}

}  // namespace
