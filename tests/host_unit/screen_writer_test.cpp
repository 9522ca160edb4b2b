// The bytes that mirror the cell buffer on the terminal: exact cells on a
// terminal (libvterm), and only what changed.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <vterm.h>
#include <functional>
#include <random>
#include <string>
#include "platform/common/cp437.h"
#include "platform/host/screen_writer.h"

namespace {

// One terminal as the writer sees it: the cell buffer, the record of what was sent, and the
// output. The output holds a pointer into this struct's own array, so a copy would still write
// into the original's bytes.
struct Terminal {
    uint8_t bytes[65536];
    // Descriptor -1 means there is nowhere to drain to, so the bytes stay in the array for Update
    // to return. An update larger than the array would set failed.
    OutputBuffer out = {bytes, sizeof bytes, 0, -1, false, 0};
    TerminalShadow shadow;
    TextScreen screen;

    // The shadow has no initial value, so ForgetTerminal has to run before the first update. The
    // visible size is then set to the whole screen, so nothing is clipped unless a test shrinks
    // it.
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
        // Only the length goes back to zero. The shadow lives on between calls, so the string
        // returned holds just this update's bytes, relative to what all earlier updates sent.
        out.length = 0;
        ComposeScreenUpdate(&screen, &shadow, &out);
        EXPECT_FALSE(out.failed);
        return std::string((const char*)bytes, out.length);
    }

    // Changes the cell buffer only; nothing is sent before the next Update. Column and row count
    // from 0 and are not checked. On 80 columns, column 10 of row 5 is byte (5 * 80 + 10) * 2 =
    // 820 for the character and 821 for the attribute.
    void Put(int column, int row, uint8_t character, uint8_t attribute)
    {
        screen.cells[(row * kScreenColumns + column) * 2] = character;
        screen.cells[(row * kScreenColumns + column) * 2 + 1] = attribute;
    }
};

// What a terminal shows after the writer's bytes, read back through libvterm
// and held against the cell buffer: the glyph, the colours as the 16
// indexed ones (never the terminal's defaults, which a user may have set to
// anything), blink, and none of the attributes a PC has not.
class Emulator {
public:
    Emulator()
    {
        // libvterm takes rows before columns. UTF-8 has to be on, since the writer sends its
        // glyphs in that form, and the screen layer needs a reset before cells are read from it.
        vterm_ = vterm_new(kScreenRows, kScreenColumns);
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vterm_); }
    // The destructor frees vterm_, so a copy would free the same terminal twice.
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Calls add up to one stream: pen, cursor and cells carry over from one to the next, as on a
    // real terminal. Each update therefore has to be fed once and in order.
    void Feed(const std::string& bytes)
    {
        vterm_input_write(vterm_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }

    // The cells that differ from the screen, at most a few; "" when none.
    std::string Differences(const TextScreen& screen) const
    {
        std::string text;
        int count = 0;
        for (int row = 0; row < kScreenRows; ++row) {
            for (int column = 0; column < kScreenColumns; ++column) {
                const uint8_t* cell = &screen.cells[(row * kScreenColumns + column) * 2];
                std::string fault = CellFault(column, row, cell[0], cell[1]);
                if (fault.empty()) continue;
                // The first five faults are spelled out and the rest only counted: 8 wrong cells
                // give five lines and "3 more". The count goes on past five so that the total is
                // right.
                if (++count <= 5)
                    text += "column " + std::to_string(column) + " row " + std::to_string(row) + ": " + fault + "\n";
            }
        }
        if (count > 5) text += std::to_string(count - 5) + " more\n";
        return text;
    }

    void CursorPosition(int* column, int* row) const
    {
        // The cursor is kept by libvterm's state layer, not by the screen layer that holds the
        // cells. Its position counts from 0, like the cursor fields of TextScreen.
        VTermPos position;
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        *column = position.col;
        *row = position.row;
    }

private:
    // Collects every fault of one cell instead of stopping at the first; an empty string means the
    // cell is right.
    std::string CellFault(int column, int row, uint8_t character, uint8_t attribute) const
    {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        uint32_t shown = cell.chars[0] == 0 ? 0x20 : cell.chars[0];  // an erased cell is blank
        std::string fault;
        // An erased cell counts as U+0020, so codes such as 00h and FFh match one only where their
        // table entry is a space. A second code point in the cell is a fault too, as it would be a
        // mark combined with the glyph.
        if (shown != kCp437Unicode[character] || (cell.chars[0] != 0 && cell.chars[1] != 0))
        {
            char text[48];
            snprintf(text, sizeof text, " glyph U+%04X for code %02Xh", shown, character);
            fault += text;
        }
        // PC colours have blue in bit 0 and red in bit 2, the ANSI ones the reverse, so the table
        // swaps the two bits. Attribute 1Fh gives foreground 7 | 8 = 15 and background kAnsi[1] =
        // 4, which is blue.
        static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        int foreground = kAnsi[attribute & 7] | (attribute & 8);
        // Three bits only: bit 7 of the attribute is blink, not a bright background. 8Eh is thus
        // background 0 with blink on, and the blink is compared separately below.
        int background = kAnsi[(attribute >> 4) & 7];
        // The index is valid only in an indexed colour, so the type has to be tested before it is
        // read.
        if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx != foreground) fault += " foreground";
        if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx != background) fault += " background";
        if ((bool)cell.attrs.blink != ((attribute & 0x80) != 0)) fault += " blink";
        // Bright text has to arrive as colour 8 to 15; bold in its place is a fault. A width other
        // than 1 would shift the rest of the row.
        if (cell.attrs.bold || cell.attrs.underline || cell.attrs.italic || cell.attrs.reverse ||
            cell.attrs.strike || cell.width != 1)
            fault += " foreign attribute or width";
        return fault;
    }

    VTerm* vterm_;
    // Belongs to vterm_ and goes away with it, so it is never freed by itself.
    VTermScreen* screen_;
};

// A terminal with a shell's leftovers on it: bold, underline and odd
// colours in the pen, text all over.
const char kShellLeftovers[] = "\x1b[1;4;35;42m\x1b[2J\x1b[3;5Hprompt$ \x1b[7mls\x1b[25;70Hend";

// The screen with structure like a program's: runs of text in one colour,
// runs of blanks (some blinking), and stretches of any byte in any colour.
void FillRandomScreen(TextScreen* screen, std::mt19937* random)
{
    // A number from 0 to n - 1; n must be above 0. Each call takes one value from the generator,
    // so adding or moving a call changes every screen that follows for the same seed.
    auto below = [&](int n) { return (int)((*random)() % (uint32_t)n); };
    // The inner loop advances i. A run is at least one cell long, so the outer loop always moves
    // on, and a run may continue from one row into the next.
    for (int i = 0; i < kScreenColumns * kScreenRows;) {
        int length = 1 + below(24);
        int kind = below(3);
        uint8_t attribute = (uint8_t)below(256);
        for (int k = 0; k < length && i < kScreenColumns * kScreenRows; ++k, ++i) {
            uint8_t* cell = &screen->cells[i * 2];
            // Kind 0 is capital letters, kind 1 one of the three blank codes 20h, 00h and FFh,
            // kind 2 any code. Kinds 0 and 1 keep one attribute for the whole run, which leaves
            // the writer runs to shorten; kind 2 draws a new one for each cell.
            cell[0] = kind == 0 ? (uint8_t)('A' + below(26)) : kind == 1 ? " \0\xFF"[below(3)] : (uint8_t)below(256);
            cell[1] = kind == 2 ? (uint8_t)below(256) : attribute;
        }
    }
    screen->cursorColumn = (uint8_t)below(kScreenColumns);
    screen->cursorRow = (uint8_t)below(kScreenRows + 2);  // now and then off screen
}

void ExpectCursorShown(const Emulator& emulator, const TextScreen& screen, const std::string& what)
{
    // A cursor below the last row has no place on the terminal, so there is no position to
    // compare.
    if (screen.cursorRow >= kScreenRows) return;
    int column, row;
    emulator.CursorPosition(&column, &row);
    EXPECT_EQ(column, screen.cursorColumn) << what;
    EXPECT_EQ(row, screen.cursorRow) << what;
}

TEST(ScreenWriter, RandomScreensArriveExactlyOnAForgottenTerminal)
{
    // The seed is fixed, so a round number in a failure message leads to the same screen on the
    // next run.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        Terminal terminal;
        Emulator emulator;
        // These bytes bypass the writer, so its shadow knows nothing of them. The first update has
        // to overcome the leftover pen and text by itself.
        emulator.Feed(kShellLeftovers);
        FillRandomScreen(&terminal.screen, &random);
        emulator.Feed(terminal.Update());
        // Stops the test at once, since every later step builds on this screen and a wrong cell
        // would be reported again and again.
        ASSERT_EQ(emulator.Differences(terminal.screen), "") << "round " << round;
        ExpectCursorShown(emulator, terminal.screen, "round " + std::to_string(round));
        // Refreshes of a few cells each, as a program changes its screen.
        for (int step = 0; step < 30; ++step) {
            int edits = 1 + (int)(random() % 40);
            // Up to 40 runs of 1 to 12 cells, which may overlap or cross a row end and are cut at
            // the end of the screen. At least a third are spaces, so that erases and moves over
            // gaps come up often.
            for (int k = 0; k < edits; ++k) {
                int cell = (int)(random() % (kScreenColumns * kScreenRows));
                int length = 1 + (int)(random() % 12);
                uint8_t character = random() % 3 == 0 ? ' ' : (uint8_t)random();
                uint8_t attribute = (uint8_t)random();
                for (int i = cell; i < cell + length && i < kScreenColumns * kScreenRows; ++i) {
                    terminal.screen.cells[i * 2] = character;
                    terminal.screen.cells[i * 2 + 1] = attribute;
                }
            }
            terminal.screen.cursorColumn = (uint8_t)(random() % kScreenColumns);
            // One value past the last row, so the cursor is now and then hidden and later shown
            // again between refreshes.
            terminal.screen.cursorRow = (uint8_t)(random() % (kScreenRows + 1));
            emulator.Feed(terminal.Update());
            ASSERT_EQ(emulator.Differences(terminal.screen), "") << "round " << round << " step " << step;
            ExpectCursorShown(emulator, terminal.screen, "step " + std::to_string(step));
            // Shows that the shadow took in everything just sent, including a cursor that is off
            // screen.
            ASSERT_EQ(terminal.Update(), "") << "a refresh without a change sends nothing";
        }
    }
}

// Fills cells and sends nothing, unlike the PutText that takes an OutputBuffer. Each char is a
// code page 437 code, not UTF-8, and text longer than the row runs on into the next one.
void PutText(Terminal& t, int column, int row, const std::string& text, uint8_t attribute)
{
    for (size_t i = 0; i < text.size(); ++i) t.Put(column + (int)i, row, (uint8_t)text[i], attribute);
}

// Both the first and the last row are filled, so rows 24 to 24 are one row.
void FillRows(Terminal& t, int firstRow, int lastRow, uint8_t character, uint8_t attribute)
{
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < kScreenColumns; ++column) t.Put(column, row, character, attribute);
}

// One screen change after another on the same terminal, each refresh sending
// only what changed.
struct ChangeStep {
    const char* what;
    // Edits the cell buffer left by the steps before it. The refresh comes after the whole change,
    // so cells written twice within a step count only with their last value.
    std::function<void(Terminal&)> change;
};

// The order matters: the colour change reuses the characters of the first step, blink is switched
// off on the cells that had just got it, and the message box lies on the blue screen.
const ChangeStep kChangeSteps[] = {
    {"text lines", [](Terminal& t) {
         PutText(t, 2, 4, "Udany typ CPU: ", 0x07);
         // The text before has 15 characters from column 2, so this one joins it at column 17 and
         // the colour changes without a gap.
         PutText(t, 17, 4, "Pentium 1-4", 0x0F);
         PutText(t, 50, 5, "640x400x256", 0x02);
     }},
    {"a frame of box glyphs", [](Terminal& t) {
         for (int column = 7; column <= 72; ++column) {
             t.Put(column, 1, 0xCD, 7);
             t.Put(column, 3, 0xCD, 7);
         }
         // The corners overwrite the ends of the lines just drawn; the writer sees only the
         // finished frame.
         t.Put(7, 1, 0xC9, 7);
         t.Put(72, 1, 0xBB, 7);
         t.Put(7, 2, 0xBA, 7);
         t.Put(72, 2, 0xBA, 7);
         t.Put(7, 3, 0xC8, 7);
         t.Put(72, 3, 0xBC, 7);
     }},
    {"text after doubtful glyphs on the same row", [](Terminal& t) {
         PutText(t, 9, 2, "\xB0\xB1\xB2 title \x82", 0x01);
         PutText(t, 40, 2, "far", 0x0E);
     }},
    {"a colour change only", [](Terminal& t) { for (int c = 17; c < 28; ++c) t.Put(c, 4, t.screen.cells[(4 * 80 + c) * 2], 0x4E); }},
    {"a blue bar to the end of a row", [](Terminal& t) { for (int c = 30; c < 80; ++c) t.Put(c, 10, ' ', 0x10); }},
    {"blanks in the middle of a row", [](Terminal& t) {
         for (int c = 0; c < 80; ++c) t.Put(c, 11, 'x', 0x02);
         // The refresh sees 10 letters, 50 blanks in another colour and 20 letters, so the erase
         // must stop before column 60 and leave the tail alone.
         for (int c = 10; c < 60; ++c) t.Put(c, 11, ' ', 0x30);
     }},
    {"blinking blanks and text", [](Terminal& t) {
         for (int c = 0; c < 20; ++c) t.Put(c, 12, ' ', 0x87);
         PutText(t, 20, 12, "Probiha test", 0x8E);
     }},
    {"blink off again", [](Terminal& t) {
         // The same characters as in the step before with only bit 7 cleared: 87h becomes 07h and
         // 8Eh becomes 0Eh. Blanks have to be sent again too, though their glyph and colours stay
         // the same.
         for (int c = 0; c < 20; ++c) t.Put(c, 12, ' ', 0x07);
         PutText(t, 20, 12, "Probiha test", 0x0E);
     }},
    {"blanks 00h and FFh over spaces", [](Terminal& t) { t.Put(0, 20, 0x00, 7); t.Put(1, 20, 0xFF, 7); }},
    {"every code in one colour each", [](Terminal& t) {
         // Four rows from row 14, the last with 16 cells. As 7 is odd, i * 7 modulo 256 takes each
         // attribute value exactly once.
         for (int i = 0; i < 256; ++i) t.Put(i % 80, 14 + i / 80, (uint8_t)i, (uint8_t)(i * 7));
     }},
    {"the screen scrolled up a row", [](Terminal& t) {
         // Source and target overlap, hence memmove. The last row keeps its old cells after the
         // move, so it is blanked separately.
         memmove(t.screen.cells, t.screen.cells + kScreenColumns * 2, kScreenBytes - kScreenColumns * 2);
         FillRows(t, 24, 24, ' ', 7);
     }},
    {"the last cell of the screen", [](Terminal& t) { t.Put(79, 24, 0xDB, 0x0C); }},
    {"cursor off screen", [](Terminal& t) { t.screen.cursorRow = 25; }},
    {"cleared to white on blue", [](Terminal& t) { FillRows(t, 0, 24, ' ', 0x1F); t.screen.cursorRow = 3; }},
    {"a message box on the blue", [](Terminal& t) {
         FillRows(t, 10, 14, ' ', 0x4F);
         PutText(t, 20, 12, "Vysledky nelze ulozit na disk!", 0x4F);
     }},
    {"back to mode 3", [](Terminal& t) { ScreenSetMode3(&t.screen); }},
};

TEST(ScreenWriter, SuccessiveRefreshesKeepEveryCellExact)
{
    // One terminal and one emulator serve all the steps, so an error left by one refresh can also
    // show up in later ones.
    Terminal terminal;
    Emulator emulator;
    emulator.Feed(kShellLeftovers);
    emulator.Feed(terminal.Update());
    ASSERT_EQ(emulator.Differences(terminal.screen), "") << "the first draw";
    for (const ChangeStep& step : kChangeSteps) {
        step.change(terminal);
        std::string bytes = terminal.Update();
        emulator.Feed(bytes);
        EXPECT_EQ(emulator.Differences(terminal.screen), "") << step.what;
        ExpectCursorShown(emulator, terminal.screen, step.what);
        EXPECT_EQ(terminal.Update(), "") << step.what << ": a second refresh has nothing to send";
    }
}

// A forced redraw (a terminal that lost its content, as after SIGCONT)
// brings back every cell from whatever the terminal shows.
TEST(ScreenWriter, ForgottenTerminalIsDrawnAgainExactly)
{
    Terminal terminal;
    std::mt19937 random(11);
    FillRandomScreen(&terminal.screen, &random);
    // The bytes are dropped on purpose: the shadow now takes the screen as drawn, while the
    // emulator below never gets it. Without ForgetTerminal the next update would be empty.
    terminal.Update();
    Emulator emulator;
    emulator.Feed(kShellLeftovers);
    ForgetTerminal(&terminal.shadow);
    emulator.Feed(terminal.Update());
    EXPECT_EQ(emulator.Differences(terminal.screen), "");
}

struct UpdateCase {
    const char* name;
    std::function<void(Terminal&)> change;  // after a first full draw of mode 3
    // The exact bytes, starting from pen 07h and the cursor at the top left. CUP counts from 1, so
    // column 10 of row 5 is ESC[6;11H, and after a write ESC[H takes the cursor back. After an A
    // at column 10 the cursor is at 11, so a B at column 30 needs ESC[19C; a gap of two blanks is
    // cheaper written out.
    std::string bytes;
};

// The encoding itself: CUP short forms, SGR with only what changes, the
// cheapest way over a gap, erases for runs of blanks.
const UpdateCase kUpdateCases[] = {
    {"nothing_changed", [](Terminal&) {}, ""},
    {"cell_rewritten_with_same_value", [](Terminal& t) { t.Put(5, 5, ' ', 7); }, ""},
    {"zero_and_ff_over_spaces_look_the_same", [](Terminal& t) { t.Put(0, 0, 0x00, 7); t.Put(1, 0, 0xFF, 7); }, ""},
    {"one_cell", [](Terminal& t) { t.Put(10, 5, 'A', 7); }, "\x1b[6;11HA\x1b[H"},
    {"adjacent_cells_one_run", [](Terminal& t) { t.Put(10, 5, 'A', 7); t.Put(11, 5, 'B', 7); },
     "\x1b[6;11HAB\x1b[H"},
    {"short_gap_written_again", [](Terminal& t) { t.Put(10, 5, 'A', 7); t.Put(13, 5, 'B', 7); },
     "\x1b[6;11HA  B\x1b[H"},
    {"long_gap_moved_over", [](Terminal& t) { t.Put(10, 5, 'A', 7); t.Put(30, 5, 'B', 7); },
     "\x1b[6;11HA\x1b[19CB\x1b[H"},
    {"gap_after_a_doubtful_glyph_by_cup", [](Terminal& t) { t.Put(10, 5, 0xCD, 7); t.Put(13, 5, 'B', 7); },
     "\x1b[6;11H\xe2\x95\x90\x1b[6;14HB\x1b[H"},
    {"each_row_by_cup", [](Terminal& t) { t.Put(79, 0, 'A', 7); t.Put(0, 1, 'B', 7); },
     "\x1b[79CA\x1b[2HB\x1b[H"},
    {"attribute_only", [](Terminal& t) { t.Put(0, 24, ' ', 0x70); }, "\x1b[25H\x1b[30;47m \x1b[H"},
    {"bright_on_blue", [](Terminal& t) { t.Put(0, 0, 'x', 0x1F); }, "\x1b[97;44mx\x1b[H"},
    {"blinking_yellow_then_steady", [](Terminal& t) { t.Put(0, 0, 'x', 0x8E); t.Put(1, 0, 'y', 0x0E); },
     "\x1b[93;5mx\x1b[25my\x1b[H"},
    {"blinking_blank_is_written", [](Terminal& t) { t.Put(0, 0, ' ', 0x87); }, "\x1b[5m \x1b[H"},
    {"blinking_blanks_are_not_erased", [](Terminal& t) { for (int c = 40; c < 80; ++c) t.Put(c, 5, ' ', 0x87); },
     "\x1b[6;41H\x1b[5m" + std::string(40, ' ') + "\x1b[H"},
    {"red_on_cyan", [](Terminal& t) { t.Put(0, 0, 'x', 0x34); }, "\x1b[31;46mx\x1b[H"},
    {"dark_grey_on_brown", [](Terminal& t) { t.Put(0, 0, 'x', 0x68); }, "\x1b[90;43mx\x1b[H"},
    {"one_sgr_per_attribute_run",
     [](Terminal& t) { t.Put(0, 0, 'a', 0x0C); t.Put(1, 0, 'b', 0x0C); t.Put(2, 0, 'c', 0x07); },
     "\x1b[91mab\x1b[37mc\x1b[H"},
    {"blank_run_by_ech",
     [](Terminal& t) { for (int c = 10; c < 30; ++c) t.Put(c, 5, ' ', 0x10); t.Put(40, 5, 'x', 7); },
     "\x1b[6;11H\x1b[30;44m\x1b[20X\x1b[30C\x1b[37;40mx\x1b[H"},
    {"blank_run_to_the_row_end_by_el", [](Terminal& t) { for (int c = 40; c < 80; ++c) t.Put(c, 5, ' ', 0x10); },
     "\x1b[6;41H\x1b[30;44m\x1b[K\x1b[H"},
    {"new_screen_by_a_clear", [](Terminal& t) { FillRows(t, 0, 24, ' ', 0x1F); t.Put(0, 3, 'x', 0x1F); },
     "\x1b[97;44m\x1b[J\x1b[4Hx\x1b[H"},
    {"escape_byte_as_arrow", [](Terminal& t) { t.Put(0, 0, 0x1B, 7); }, "\xe2\x86\x90\x1b[H"},
    {"bell_byte_as_bullet", [](Terminal& t) { t.Put(0, 0, 0x07, 7); }, "\xe2\x80\xa2\x1b[H"},
    {"cr_and_lf_bytes", [](Terminal& t) { t.Put(0, 0, 0x0D, 7); t.Put(1, 0, 0x0A, 7); },
     "\xe2\x99\xaa\xe2\x97\x99\x1b[H"},
    {"frame_corner", [](Terminal& t) { t.Put(0, 0, 0xC9, 7); }, "\xe2\x95\x94\x1b[H"},
    {"cursor_moved_only", [](Terminal& t) { t.screen.cursorColumn = 5; t.screen.cursorRow = 13; }, "\x1b[14;6H"},
    {"cursor_off_screen_hidden", [](Terminal& t) { t.screen.cursorRow = 25; }, "\x1b[?25l"},
};

class ScreenUpdateTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(ScreenUpdateTest, SendsOnlyTheChange)
{
    Terminal terminal;
    // The first full draw is not compared here. It brings shadow and pen to the known state that
    // the expected bytes start from.
    terminal.Update();
    GetParam().change(terminal);
    EXPECT_EQ(terminal.Update(), GetParam().bytes);
    EXPECT_EQ(terminal.Update(), "") << "a second update has nothing to send";
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, ScreenUpdateTest, testing::ValuesIn(kUpdateCases),
                         [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// The terminal's own clear, in the colour of the blank screen, then nothing
// for the blanks.
TEST(ScreenWriter, FirstDrawClearsInTheScreensColour)
{
    Terminal terminal;
    // The order counts: SGR 0 drops whatever the pen held, 37;40 is attribute 07h, and only then
    // does the clear run, as it fills with the current background. The cursor is shown last.
    EXPECT_EQ(terminal.Update(), "\x1b[0;37;40m\x1b[H\x1b[J\x1b[?25h");
}

TEST(ScreenWriter, HiddenCursorIsShownWhenBackOnScreen)
{
    Terminal terminal;
    // Any row past the last one hides the cursor. Once it is back on row 3 it is moved first, to
    // row 4 counted from 1, and then shown, so it does not appear at its old place.
    terminal.screen.cursorRow = 30;
    terminal.Update();
    terminal.screen.cursorRow = 3;
    EXPECT_EQ(terminal.Update(), "\x1b[4H\x1b[?25h");
}

// A small terminal gets the cells that fit; the rest follow once it grows.
TEST(ScreenWriter, ClippedToTheVisibleCells)
{
    Terminal terminal;
    terminal.shadow.visibleColumns = 2;
    terminal.shadow.visibleRows = 1;
    terminal.Put(0, 0, 'a', 7);
    // Column 2 is just outside a width of 2, and row 1 in the next line just outside a height of
    // 1. Only the a may be sent.
    terminal.Put(2, 0, 'c', 7);
    terminal.Put(0, 1, 'd', 7);
    std::string small = terminal.Update();
    EXPECT_EQ(small, "\x1b[0;37;40m\x1b[H\x1b[Ja\x1b[H\x1b[?25h");
    terminal.shadow.visibleColumns = kScreenColumns;
    terminal.shadow.visibleRows = kScreenRows;
    Emulator emulator;
    // The second update has to bring the c and the d, which it can do only if the shadow did not
    // record the clipped cells as sent. The emulator is full size from the start.
    emulator.Feed(small + terminal.Update());
    EXPECT_EQ(emulator.Differences(terminal.screen), "");
}

// Strips CSI sequences (ESC [ params final); what is left must be text only.
std::string TextOutsideSequences(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            // Skips ESC and the bracket, then runs to the final byte, which the loop's own
            // increment passes: ESC[6;11HA leaves just A. An ESC without a bracket stays in the
            // text, so the caller sees it as a control byte.
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
            continue;
        }
        text += bytes[i];
    }
    return text;
}

// Glyphs beyond ASCII (box drawing, blocks, accented letters) are two
// columns wide on a terminal that takes East Asian ambiguous width as wide:
// after one, the terminal's column is not trusted, so nothing that acts
// from the cursor (CUF, ECH, EL) comes before the next CUP. A run of glyphs
// goes on, as it always has.
TEST(ScreenWriter, NoRelativeMoveOrEraseAfterAGlyphOfDoubtfulWidth)
{
    std::mt19937 random(5);
    Terminal terminal;
    // All updates are joined into one stream, because a doubtful column at the end of one update
    // still matters at the start of the next.
    std::string bytes = terminal.Update();
    for (int round = 0; round < 200; ++round) {
        // Every twentieth round replaces the whole screen. The others change 30 scattered cells,
        // half or more of them to spaces and most in attribute 07h, which gives the writer many
        // gaps and blank runs to shorten.
        if (round % 20 == 0) {
            FillRandomScreen(&terminal.screen, &random);
        } else {
            for (int k = 0; k < 30; ++k) {
                int cell = (int)(random() % (kScreenColumns * kScreenRows));
                terminal.screen.cells[cell * 2] = random() % 2 ? ' ' : (uint8_t)random();
                terminal.screen.cells[cell * 2 + 1] = (uint8_t)(random() % 4 == 0 ? random() : 7);
            }
        }
        bytes += terminal.Update();
    }
    bool doubtful = false;
    int faults = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
            char final = end < bytes.size() ? bytes[end] : 0;
            // CUP sets an absolute position, so the column is known again whatever the width of
            // the glyphs before it.
            if (final == 'H') doubtful = false;
            if (doubtful && (final == 'C' || final == 'X' || final == 'K')) ++faults;
            i = end;
        } else if ((unsigned char)bytes[i] >= 0xC0) {
            // The lead byte of a UTF-8 glyph is enough, so its continuation bytes need no test.
            // ASCII text leaves the flag as it is, since writing on does not bring back a known
            // column.
            doubtful = true;
        }
    }
    EXPECT_EQ(faults, 0) << "relative moves or erases after a glyph beyond ASCII, before a CUP";
}

// Every byte a file can hold, in every attribute: the terminal gets glyphs,
// never a control code of its own, and shows each cell as it is.
TEST(ScreenWriter, EveryByteArrivesAsItsGlyph)
{
    Terminal terminal;
    for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
        terminal.screen.cells[i * 2] = (uint8_t)i;
        // The attribute follows from the code: code 01h is always 07h, code 02h always 0Eh. The
        // first 256 cells cover all codes and all attributes once, and the rest of the screen
        // repeats them.
        terminal.screen.cells[i * 2 + 1] = (uint8_t)(i * 7);
    }
    std::string bytes = terminal.Update();
    // Read as unsigned, so that the UTF-8 bytes from 80h up pass the test instead of turning
    // negative.
    for (unsigned char byte : TextOutsideSequences(bytes))
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << (int)byte << " reached the terminal";
    Emulator emulator;
    emulator.Feed(bytes);
    EXPECT_EQ(emulator.Differences(terminal.screen), "");
}

TEST(OutputBuffer, OverflowWithoutTerminalIsNoted)
{
    uint8_t bytes[4];
    OutputBuffer out = {bytes, sizeof bytes, 0, -1, false, 0};
    // Exactly the capacity still fits; only the fifth byte is an overflow, as descriptor -1 gives
    // no way to empty the buffer.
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
    // Ten bytes through a buffer of four: it has to be written out while filling, and FlushOutput
    // sends what is left. The pipe holds the bytes until they are read, so no second thread is
    // needed.
    PutText(&out, "0123456789");
    EXPECT_TRUE(FlushOutput(&out));
    // With the write end closed, the read below ends at once if nothing arrived, where it would
    // otherwise wait forever.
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
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process;
    // ignored, it lets the write fail with EPIPE. The setting stays for the rest of the test
    // program.
    signal(SIGPIPE, SIG_IGN);
    uint8_t bytes[16];
    OutputBuffer out = {bytes, sizeof bytes, 0, pipeEnds[1], false, 0};
    // One byte fits the buffer, so nothing is written yet and the failure comes only with the
    // flush.
    PutText(&out, "x");
    EXPECT_FALSE(FlushOutput(&out));
    EXPECT_EQ(out.error, EPIPE);
    close(pipeEnds[1]);
}

}  // namespace
