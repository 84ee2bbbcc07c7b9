// The direct console: its own control bytes, everything else drawn, and the move
// to the next line as soon as the last column is written.
#include "tests/sim/console_helpers.h"

namespace {

using direct_console = console_test;

// A line feed moves down one row and leaves the column alone. After "ABC" the column is 3, so D
// lands in column 3 of row 1 and the cursor ends at 1,4. Only the carriage return in "\r\n" brings
// it back to column 0.
TEST_F(direct_console, lone_line_feed_keeps_the_column)
{
    direct("ABC\nD");
    EXPECT_EQ(sim_row_text(0), "ABC");
    EXPECT_EQ(sim_row_text(1), "   D");
    EXPECT_EQ(cursor(), "1,4");
    direct("\r\nE");
    EXPECT_EQ(sim_row_text(2), "E");
}

// This channel has no pending wrap. The 80th glyph moves the cursor to 1,0 at once, so a carriage
// return sent next can no longer reach row 0. The same 80 glyphs on a stream leave the cursor at
// 0,79 with the wrap pending.
TEST_F(direct_console, moves_to_the_next_line_as_soon_as_the_last_column_is_written)
{
    direct(std::string(80, 'x'));
    EXPECT_EQ(cursor(), "1,0");
    direct("\r");
    EXPECT_EQ(cursor(), "1,0") << "the carriage return acts on the line below";
    EXPECT_EQ(sim_row_text(0), std::string(80, 'x'));
    EXPECT_EQ(sim_row_text(1), "");

    direct(std::string(79, 'y') + "\r");
    EXPECT_EQ(cursor(), "1,0") << "79 columns stay on their line";
}

TEST_F(direct_console, tab_goes_to_the_next_multiple_of_eight)
{
    // The target is the next stop strictly to the right, so column 8 goes to 16 and does not stay.
    // From 72 to 79 the next stop would be 80, past the edge, and the cursor goes to the start of
    // the next row.
    struct {
        int from;
        const char* to;
    } cases[] = {{0, "0,8"}, {3, "0,8"}, {7, "0,8"}, {8, "0,16"}, {71, "0,72"}, {72, "1,0"}, {79, "1,0"}};
    for (const auto& c : cases) {
        sim_reset();
        console.column = c.from;
        direct("\t");
        EXPECT_EQ(cursor(), c.to) << "tab from column " << c.from;
    }
}

TEST_F(direct_console, backspace_moves_left_except_at_the_edge_and_erases_nothing)
{
    direct("AB\b");
    EXPECT_EQ(cursor(), "0,1");
    EXPECT_EQ(sim_row_text(0), "AB");
    direct("\r\b");
    EXPECT_EQ(cursor(), "0,0");
    // Both backspaces find the cursor already at column 0, so Z replaces A, and B proves that
    // nothing was erased.
    direct("\b\bZ");
    EXPECT_EQ(sim_row_text(0), "ZB");
}

TEST_F(direct_console, double_byte_character_at_the_last_column_moves_down_first)
{
    // A pair needs two columns and only one is left, so cell 79 stays blank and both halves go to
    // row 1.
    console.column = 79;
    direct("\x82\xA0");  // あ
    EXPECT_EQ(cell_code(0, 79), ' ');
    EXPECT_EQ(console.cells[1][0].part, cell_left);
    EXPECT_EQ(cell_code(1, 0), 0x82A0);
    EXPECT_EQ(console.cells[1][1].part, cell_right);
    EXPECT_EQ(cursor(), "1,2");

    console.row = 5;
    console.column = 78;
    direct("\x82\xA0");  // あ in the last two columns
    EXPECT_EQ(cell_code(5, 78), 0x82A0);
    EXPECT_EQ(cursor(), "6,0");
}

TEST_F(direct_console, half_width_pairs_take_one_column)
{
    // The literal is split because B and C are hex digits that would otherwise extend the escape
    // before them. The full-width box takes columns 4 and 5, which puts D in column 6.
    direct("\x85\x60" "B\x86\x43" "C\x86\xA2" "D");  // half-width A, B, half-width box, C, full-width box, D
    EXPECT_EQ(cell_code(0, 0), 0x8560);
    EXPECT_EQ(console.cells[0][0].part, cell_single);
    EXPECT_EQ(cell_code(0, 1), 'B');
    EXPECT_EQ(cell_code(0, 2), 0x8643);
    EXPECT_EQ(cell_code(0, 3), 'C');
    EXPECT_EQ(console.cells[0][4].part, cell_left);
    EXPECT_EQ(cell_code(0, 6), 'D');
    EXPECT_EQ(sim_row_text(0).substr(0, 2), "AB");
}

TEST_F(direct_console, escape_and_other_control_bytes_are_drawn_not_obeyed)
{
    direct("KEEP\r\n");
    // The length is given because the text holds a zero byte. Had ESC [2J been obeyed, KEEP would
    // be gone.
    direct(std::string("\x1B[2J\x00\x7F\x0C", 7));
    EXPECT_EQ(sim_row_text(0), "KEEP");
    EXPECT_EQ(sim_row_bytes(1).substr(0, 7), std::string("\x1B[2J\x00\x7F\x0C", 7));
    EXPECT_EQ(sim_row_text(1), "\xE2\x90\x9B[2J\xE2\x90\x80\xE2\x90\xA1\xE2\x90\x8C");  // ␛[2J␀␡␌
    EXPECT_EQ(cursor(), "1,7");
}

TEST_F(direct_console, bell_rings_without_moving)
{
    direct("A\a");
    ASSERT_EQ(sim_sounds().size(), 1u);
    EXPECT_EQ(sim_sounds()[0].kind, sim_bell);
    EXPECT_EQ(cursor(), "0,1");
}

TEST_F(direct_console, writes_with_its_own_attribute)
{
    stream("\x1B[16m");  // the streams' secret attribute does not reach the direct console
    set_text_colour(4);
    direct("R");
    set_text_colour(6);
    direct("Y");
    EXPECT_EQ(sim_row_colours(0).substr(0, 3), "267");  // red, yellow, then the blank

    // Only the colour changes: reverse and blink stay, and the text is made visible.
    console.direct_attribute = attr_blink | attr_reverse;
    set_text_colour(7);
    EXPECT_EQ(console.direct_attribute, 0xE0 | attr_blink | attr_reverse | attr_visible);

    // Indexed by the argument of set_text_colour, giving the top three attribute bits. Bits 1 and
    // 2 change places: 4 (red) becomes 2, and 3 (cyan) becomes 5.
    const int colours[8] = {0, 1, 4, 5, 2, 3, 6, 7};  // black blue green cyan red magenta yellow white
    for (int c = 0; c < 8; ++c) {
        set_text_colour(c);
        EXPECT_EQ(console.direct_attribute >> 5, colours[c]) << "colour " << c;
    }
}

TEST_F(direct_console, overwriting_half_of_a_pair_blanks_the_other_half)
{
    // The pairs fill columns 0-1 and 2-3. X hits the left half of the first and Y the right half
    // of the second, so columns 1 and 2 turn blank.
    direct("\x82\xA0\x82\xA2\r");  // あい
    direct("X");
    console.column = 3;
    direct("Y");
    EXPECT_EQ(sim_row_text(0), "X  Y");
}

TEST_F(direct_console, moving_below_the_scroll_area_scrolls_it)
{
    direct("TOP");
    poke(24, 0, 'F');  // stands for the function-key line
    console.row = 23;
    console.column = 0;
    direct("LAST\r\nNEW");
    EXPECT_EQ(sim_row_text(0), "");
    EXPECT_EQ(sim_row_text(22), "LAST");
    EXPECT_EQ(sim_row_text(23), "NEW");
    EXPECT_EQ(sim_row_text(24), "F") << "the function-key line does not scroll";
    EXPECT_EQ(cursor(), "23,3");

    // NEW already fills three columns, so the 77th z lands in column 79. That glyph alone moves
    // the cursor down and scrolls the area, with no line feed.
    direct(std::string(80 - 3, 'z'));
    EXPECT_EQ(sim_row_text(22), "NEW" + std::string(77, 'z'));
    EXPECT_EQ(cursor(), "23,0");
}

}  // namespace
