// The console device as the two streams reach it: deferred wrap, control bytes,
// Shift-JIS pairs, and the escape sequences of the PC-98 console.
#include <vector>

#include "tests/sim/console_helpers.h"

namespace {

using console_stream = console_test;

const std::string full_line(80, 'a');

// A glyph in column 79 leaves the cursor there with the wrap pending, and only the next glyph
// carries it out. That is why 80 columns followed by CR LF advance one line and not two.
TEST_F(console_stream, wrap_is_deferred_until_the_next_glyph)
{
    // A pending cursor counts as one past the edge when it moves left: 80 - 1 puts Z in column 79,
    // 80 - 2 puts it in column 78. A line feed carries the pending state down, so the b after it
    // wraps from row 1 to row 2. Save and restore bring back the column but drop the pending wrap.
    struct {
        std::string input;
        const char* cursor;
        std::vector<std::string> rows;  // rows 0, 1, 2
    } cases[] = {
        {full_line, "0,79+", {full_line, "", ""}},
        {full_line + "b", "1,1", {full_line, "b", ""}},
        {full_line + "\r\n", "1,0", {full_line, "", ""}},      // 80 columns and CR LF advance one line
        {full_line + "\n", "1,79+", {full_line, "", ""}},      // LF keeps the pending wrap
        {full_line + "\nb", "2,1", {full_line, "", "b"}},
        {full_line + "\r", "0,0", {full_line, "", ""}},
        {full_line + "\bZ", "0,79+", {std::string(79, 'a') + "Z", "", ""}},  // BS from pending: column 80
        {full_line + "\x1B[1DZ", "0,79+", {std::string(79, 'a') + "Z", "", ""}},
        {full_line + "\x1B[2DZ", "0,79", {std::string(78, 'a') + "Za", "", ""}},
        {full_line + "\x1B[s\x1B[u", "0,79", {full_line, "", ""}},
    };
    for (const auto& c : cases) {
        sim_reset();
        stream(c.input);
        // Drops 79 of the 80 a's, so that a failure message shows the part in which the cases
        // differ.
        EXPECT_EQ(cursor(), c.cursor) << c.input.substr(79);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(sim_row_text(r), c.rows[r]) << c.input.substr(79) << ", row " << r;
    }
}

TEST_F(console_stream, control_bytes)
{
    // The tab from column 78 stops at column 79 and does not wrap, unlike on the direct channel.
    // 0Ch moves one column right (AB, a gap, x), 0Bh one row up (from row 2 to row 1), and 1Eh
    // returns to the start, where x replaces A.
    struct {
        std::string input;
        const char* cursor;
        std::string row0;
    } cases[] = {
        {"ABC\b\bx", "0,2", "AxC"},
        {"\b", "0,0", ""},
        {"ABC\rx", "0,1", "xBC"},
        {"AB\tx", "0,9", "AB      x"},
        {"\x1B[78C\tx", "0,79+", std::string(79, ' ') + "x"},
        {"AB\x0C" "x", "0,4", "AB x"},
        {"\x1B[3;5H\x0B" "x", "1,5", ""},
        {"ABC\x1E" "x", "0,1", "xBC"},
        {"A\a", "0,1", "A"},
        {std::string("A\x00\x01" "B", 4), "0,4", "A\xE2\x90\x80\xE2\x90\x81" "B"},  // 00h and 01h take a column each
    };
    for (const auto& c : cases) {
        sim_reset();
        stream(c.input);
        EXPECT_EQ(cursor(), c.cursor) << c.input;
        EXPECT_EQ(sim_row_text(0), c.row0) << c.input;
    }
}

TEST_F(console_stream, double_byte_character_never_starts_in_the_last_column)
{
    // Only column 79 is free, so it stays blank and the pair goes to the next row whole.
    stream(std::string(79, 'a') + "\x82\xA0");  // あ
    EXPECT_EQ(sim_row_text(0), std::string(79, 'a'));
    EXPECT_EQ(cell_code(0, 79), ' ');
    EXPECT_EQ(cell_code(1, 0), 0x82A0);
    EXPECT_EQ(cursor(), "1,2");

    sim_reset();
    // Here the pair just fits in columns 78 and 79. The wrap is then pending, as after a single
    // glyph in the last column.
    stream(std::string(78, 'a') + "\x82\xA0");
    EXPECT_EQ(cell_code(0, 78), 0x82A0);
    EXPECT_EQ(cursor(), "0,79+");
}

TEST_F(console_stream, lead_byte_waits_across_control_bytes_and_writes)
{
    // The lead byte 82h is held while the carriage return is obeyed. The trail byte of the second
    // write completes the pair at column 0, over A and B, and C follows in column 2.
    stream("AB\x82\r");
    stream("\xA0" "C");  // あ, C
    EXPECT_EQ(sim_row_text(0), "\xE3\x81\x82" "C");
    EXPECT_EQ(cursor(), "0,3");

    sim_reset();
    // A whole escape sequence may also run between the two bytes. The character is placed where
    // the cursor stands when the trail byte arrives, here row 2.
    stream("\x82\x1B[3;1H\xA2");  // い after a sequence that moved the cursor
    EXPECT_EQ(cell_code(2, 0), 0x82A2);
}

TEST_F(console_stream, select_graphic_rendition_has_its_pc98_meanings)
{
    // Every sequence starts afresh from E1h and its parameters add up from left to right. So ESC
    // [7m followed by ESC [31m leaves plain red (41h), while 41;32 in one sequence keeps the
    // reverse of 41 and takes the colour of 32 (85h). A 0 in the middle drops what came before it,
    // and an unknown number such as 99 is skipped.
    struct {
        const char* sequence;
        byte attribute;
    } cases[] = {
        {"\x1B[m", 0xE1},     {"\x1B[0m", 0xE1},     {"\x1B[1m", 0xE1},    {"\x1B[2m", 0xF1},
        {"\x1B[4m", 0xE9},    {"\x1B[5m", 0xE3},     {"\x1B[7m", 0xE5},    {"\x1B[8m", 0xE0},
        {"\x1B[16m", 0xE0},   {"\x1B[16;31m", 0x40}, {"\x1B[17m", 0x41},   {"\x1B[18m", 0x21},
        {"\x1B[19m", 0x61},   {"\x1B[20m", 0x81},    {"\x1B[21m", 0xC1},   {"\x1B[22m", 0xA1},
        {"\x1B[23m", 0xE1},   {"\x1B[30m", 0x01},    {"\x1B[31m", 0x41},   {"\x1B[32m", 0x81},
        {"\x1B[33m", 0xC1},   {"\x1B[34m", 0x21},    {"\x1B[35m", 0x61},   {"\x1B[36m", 0xA1},
        {"\x1B[37m", 0xE1},   {"\x1B[41m", 0x45},    {"\x1B[41;32m", 0x85}, {"\x1B[4;5;7m", 0xEF},
        {"\x1B[7;0;5m", 0xE3}, {"\x1B[7m\x1B[31m", 0x41}, {"\x1B[22m\x1B[m", 0xE1}, {"\x1B[99;22m", 0xA1},
    };
    for (const auto& c : cases) {
        sim_reset();
        stream(std::string(c.sequence) + "X");
        // The casts make a failure print numbers, not characters. Adding 1 skips the ESC, so the
        // message does not send a live sequence to the terminal that shows it.
        EXPECT_EQ(int{sim_attribute(0, 0)}, int{c.attribute}) << (c.sequence + 1);
    }
}

TEST_F(console_stream, secret_text_takes_its_columns)
{
    // The two cursor sequences take no columns. The hidden text takes seven, a space and six
    // letters, so V stands in column 7 and the cursor ends at 8.
    stream("\x1B[16m\x1B[>5h hidden\x1B[>5l\x1B[m" "V");
    EXPECT_EQ(sim_row_text(0), " hiddenV");
    EXPECT_EQ(sim_row_text(0, true), "       V");
    EXPECT_EQ(sim_row_colours(0).substr(0, 9), "-------77");
    EXPECT_EQ(cursor(), "0,8");
}

TEST_F(console_stream, cursor_display_on_and_off)
{
    // The letters work the other way round from what one may expect: h hides the cursor and l
    // shows it.
    stream("AB\x1B[>5h");
    EXPECT_FALSE(console.cursor_shown);
    EXPECT_EQ(cursor(), "0,2");
    stream("\x1B[>5l");
    EXPECT_TRUE(console.cursor_shown);
}

TEST_F(console_stream, erase_in_line_and_in_display)
{
    // The cursor's own cell is erased in both directions: from column 4, ESC [K leaves columns 0
    // to 3, and ESC [1K blanks 0 to 4 and leaves five digits. Only the two sequences that clear
    // the whole display move the cursor home.
    struct {
        const char* sequence;
        std::vector<std::string> rows;  // rows 0, 1, 2 after writing them and going to row 1 column 4
        const char* cursor;
    } cases[] = {
        {"\x1B[K", {"0000000000", "1111", "2222222222"}, "1,4"},
        {"\x1B[0K", {"0000000000", "1111", "2222222222"}, "1,4"},
        {"\x1B[1K", {"0000000000", "     11111", "2222222222"}, "1,4"},
        {"\x1B[2K", {"0000000000", "", "2222222222"}, "1,4"},
        {"\x1B[J", {"0000000000", "1111", ""}, "1,4"},
        {"\x1B[1J", {"", "     11111", "2222222222"}, "1,4"},
        {"\x1B[2J", {"", "", ""}, "0,0"},
        {"\x1B*", {"", "", ""}, "0,0"},
    };
    for (const auto& c : cases) {
        sim_reset();
        poke(24, 0, 'F');
        stream("0000000000\r\n1111111111\r\n2222222222\x1B[2;5H");
        stream(c.sequence);
        EXPECT_EQ(cursor(), c.cursor) << (c.sequence + 1);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(sim_row_text(r), c.rows[r]) << (c.sequence + 1) << ", row " << r;
        EXPECT_EQ(sim_row_text(24), "F") << "the function-key line stays";
    }
}

TEST_F(console_stream, cursor_moves_are_clamped_and_never_scroll)
{
    // The moves start from row 10, column 10, counted from 0. A parameter of 0 counts as 1. ESC
    // [5H with a row alone does nothing, though ESC [;74H with an empty row goes to row 0. ESC =
    // takes the row and then the column, each with 20h added: 25h and 30h give 5 and 16. Row 24
    // can be reached only once ESC [>1h has hidden the function-key line.
    struct {
        const char* moves;
        const char* cursor;
    } cases[] = {
        {"\x1B[A", "9,10"},    {"\x1B[0A", "9,10"}, {"\x1B[3A", "7,10"}, {"\x1B[99A", "0,10"},
        {"\x1B[B", "11,10"},   {"\x1B[99B", "23,10"}, {"\x1B[C", "10,11"}, {"\x1B[99C", "10,79"},
        {"\x1B[D", "10,9"},    {"\x1B[99D", "10,0"},
        {"\x1B[5;20H", "4,19"}, {"\x1B[5;20f", "4,19"}, {"\x1B[H", "0,0"}, {"\x1B[0;0H", "0,0"},
        {"\x1B[;74H", "0,73"}, {"\x1B[5H", "10,10"}, {"\x1B[99;99H", "23,79"},
        {"\x1B=\x25\x30", "5,16"}, {"\x1B=\x7F\x7F", "23,79"}, {"\x1B=  ", "0,0"},
        {"\x1B[s\x1B[H\x1B[u", "10,10"},
        {"\x1B[>1h\x1B[99B", "24,10"}, {"\x1B[>1h\x1B[25;1H", "24,0"},
    };
    for (const auto& c : cases) {
        sim_reset();
        stream("TOP\x1B[11;11H");
        stream(c.moves);
        EXPECT_EQ(cursor(), c.cursor) << (c.moves + 1);
        // TOP would leave row 0 if a move past an edge scrolled the screen.
        EXPECT_EQ(sim_row_text(0), "TOP") << (c.moves + 1);
    }
}

TEST_F(console_stream, index_reverse_index_and_next_line)
{
    // B is written in column 4 of the last scrolling row. Index keeps column 5 and, having no row
    // below, scrolls B up to row 22.
    stream("TOP\x1B[24;5H" "B\x1B" "D");
    EXPECT_EQ(cursor(), "23,5") << "index at the bottom scrolls";
    EXPECT_EQ(sim_row_text(0), "");
    EXPECT_EQ(sim_row_text(22), "    B");

    // The mirror case: X is pushed from row 0 to row 1 and B returns from row 22 to row 23.
    stream("\x1B[1;3HX\x1BM");
    EXPECT_EQ(cursor(), "0,3") << "reverse index at the top scrolls down";
    EXPECT_EQ(sim_row_text(0), "");
    EXPECT_EQ(sim_row_text(1), "  X");
    EXPECT_EQ(sim_row_text(23), "    B");

    stream("\x1B" "E");
    EXPECT_EQ(cursor(), "1,0");
}

TEST_F(console_stream, insert_and_delete_lines)
{
    for (char r = '0'; r <= '4'; ++r)
        stream(std::string(1, r) + "\r\n");
    // The cursor stands in column 2 so that its return to column 0 can be seen. Two blank rows
    // open at row 1, and the lines from "1" on move down by two.
    stream("\x1B[2;3H\x1B[2L");
    EXPECT_EQ(cursor(), "1,0");
    const char* after_insert[] = {"0", "", "", "1", "2", "3", "4"};
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(sim_row_text(r), after_insert[r]) << "row " << r;

    // Still at row 1, the delete takes the two blank rows and the line "1", and the lines below
    // close up.
    stream("\x1B[3M");
    const char* after_delete[] = {"0", "2", "3", "4", ""};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(sim_row_text(r), after_delete[r]) << "row " << r;
}

TEST_F(console_stream, queries_and_unknown_or_malformed_sequences_are_swallowed)
{
    // These cases fix where the parser gives up. In ESC [1 55m the first 5 cannot follow the
    // space, so the sequence is dropped, the second 5 is swallowed as the byte after it, and "mB"
    // is drawn. With a single 5 the swallowed byte is the m itself.
    struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"A\x1B[6nB", "AB"},
        {"A\x1B[?25lB", "AB"},
        {"A\x1B[1;2;3zB", "AB"},             // an unknown final byte
        {"A\x1B[1 qB", "AB"},                 // with an intermediate
        {"A\x1B(BB", "AB"},
        {"A\x1B)3\x1B)0B", "AB"},
        {"A\x1B[" + std::string(200, '1') + "mB", "AB"},  // too long to keep: up to its final byte
        // A byte out of place drops the sequence and swallows the byte after it.
        {"A\x1B[1 5mB", "AB"},
        {"A\x1B[1 55mB", "AmB"},
        {"A\x1B[1>5hB", "AhB"},
        // A second ESC is swallowed, and what follows is drawn.
        {"A\x1B[3\x1B[31mB", "A[31mB"},
        {"A\x1B\x1B[1mB", "A[1mB"},
        {"A\x1B(\x1B" "DB", "ADB"},
    };
    for (const auto& c : cases) {
        // The parser must keep its state between writes, since a sequence may be cut at any byte.
        // Both ways of sending have to give the same screen.
        for (bool byte_by_byte : {false, true}) {
            sim_reset();
            if (byte_by_byte)
                for (char b : c.bytes)
                    stream(std::string(1, b));
            else
                stream(c.bytes);
            EXPECT_EQ(sim_row_text(0), c.shown) << c.bytes << (byte_by_byte ? " byte by byte" : "");
            // B stands in column 1 in the cases where nothing else is drawn, and its normal
            // attribute shows that a dropped sequence ending in m set nothing.
            EXPECT_EQ(int{sim_attribute(0, 1)}, int{attr_normal}) << c.bytes;
            EXPECT_EQ(cursor(), "0," + std::to_string(c.shown.size())) << c.bytes;
            EXPECT_EQ(sim_keys_left(), 0u) << "queries get no answer";
        }
    }
}

// The console knows no control strings: ESC ] and ESC P, X, ^ and _ are two-byte
// sequences it does not know, so the string's text is drawn and nothing waits
// for a terminator.
TEST_F(console_stream, string_introducers_are_two_byte_sequences_and_the_text_is_drawn)
{
    struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"A\x1B]0;title\aB", "A0;titleB"},
        {"A\x1B]0;title\x1B\\B", "A0;titleB"},
        {"A\x1BPq#0;1;2\x1B\\B", "Aq#0;1;2B"},
        {"A\x1B_app\aend\x1B\\B", "AappendB"},
        {"A\x1B^pm\x1B\\B", "ApmB"},
        {"A\x1BXsos\x1B\\B", "AsosB"},
    };
    for (const auto& c : cases) {
        sim_reset();
        stream(c.bytes);
        EXPECT_EQ(sim_row_text(0), c.shown) << c.bytes;
    }

    sim_reset();
    stream("A\x1B]0;an unterminated title\r\n");
    stream("B\x1B[31mC\x1B[>5h");
    EXPECT_EQ(sim_row_text(0), "A0;an unterminated title");
    EXPECT_EQ(sim_row_text(1), "BC");
    EXPECT_EQ(sim_colour(1, 1), 2) << "the sequences after it act";
    EXPECT_FALSE(console.cursor_shown);
}

TEST_F(console_stream, byte_above_7fh_ends_a_sequence_and_is_shown)
{
    // 82h is not lost with the sequence it breaks off. It becomes a lead byte and pairs with A0h.
    stream("A\x1B[3\x82\xA0" "B");  // あ
    EXPECT_EQ(sim_row_text(0), "A\xE3\x81\x82" "B");
}

TEST_F(console_stream, graph_mode_does_not_pair)
{
    // After ESC )3 each byte takes a cell of its own. ESC )0 restores pairing, and the same two
    // bytes then share one code from column 2 on.
    stream("\x1B)3\x82\xA0\x1B)0\x82\xA0");
    EXPECT_EQ(cell_code(0, 0), 0x82);
    EXPECT_EQ(cell_code(0, 1), 0xA0);
    EXPECT_EQ(cell_code(0, 2), 0x82A0);
}

TEST_F(console_stream, overwriting_or_erasing_half_of_a_pair_blanks_the_other_half)
{
    const char* const pairs = "\x82\xA0\x82\xA2\x82\xA4\r";  // あいう
    // The pairs stand in columns 0-1, 2-3 and 4-5. A pair written at column 1 covers one half of
    // each of the first two, so columns 0 and 3 turn blank. Erasing up to column 2 cuts the second
    // pair and takes column 3 with it, while erasing up to column 1 ends between pairs and spares
    // the second.
    struct {
        std::string then;
        const char* row0;  // in bytes
    } cases[] = {
        {"X", "X \x82\xA2\x82\xA4"},
        {"\x1B[1;2HX", " X\x82\xA2\x82\xA4"},
        {"\x1B[1;2H\x82\xA8", " \x82\xA8 \x82\xA4"},  // お over the halves of two pairs
        {"\x1B[1;4H\x1B[K", "\x82\xA0"},
        {"\x1B[1;3H\x1B[1K", "    \x82\xA4"},
        {"\x1B[1;2H\x1B[1K", "  \x82\xA2\x82\xA4"},
    };
    for (const auto& c : cases) {
        sim_reset();
        stream(pairs + c.then);
        std::string row = sim_row_bytes(0);
        // Trailing blanks are cut so that the expected rows can stay short; leading ones stay, as
        // they show which half was blanked.
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, c.row0) << c.then;
    }
}

TEST_F(console_stream, scroll_area_follows_the_function_key_line)
{
    poke(24, 0, 'F');
    stream("TOP\x1B[24;1HLAST\r\n");
    EXPECT_EQ(sim_row_text(22), "LAST") << "shown: rows 1 to 24 scroll";
    EXPECT_EQ(sim_row_text(24), "F");
    EXPECT_EQ(cursor(), "23,0");

    stream("\x1B[>1h");
    EXPECT_FALSE(console.function_key_line);
    EXPECT_EQ(console_scroll_bottom(), 24);
    EXPECT_EQ(sim_row_text(24), "") << "the key line's row is free";
    // With 25 rows scrolling, the line feed on row 24 moves everything up by one: LAST from 22 to
    // 21, BOTTOM to 23.
    stream("\x1B[25;1HBOTTOM\r\n");
    EXPECT_EQ(sim_row_text(21), "LAST") << "hidden: all 25 rows scroll";
    EXPECT_EQ(sim_row_text(23), "BOTTOM");
    EXPECT_EQ(cursor(), "24,0");

    // END is written on row 24, which the key line is about to take back. The screen scrolls up
    // one row and the cursor goes with its text to row 23.
    stream("END\x1B[>1l");
    EXPECT_TRUE(console.function_key_line);
    EXPECT_EQ(sim_row_text(23), "END") << "the cursor's line moves up out of the key line";
    EXPECT_EQ(sim_row_text(24), "");
    EXPECT_EQ(cursor(), "23,3");

    // Without a check for a line already shown, this would scroll END up once more.
    stream("\x1B[>1l");
    EXPECT_EQ(sim_row_text(23), "END") << "showing it again changes nothing";
}

TEST_F(console_stream, clear_window_blanks_the_scroll_area_only)
{
    poke(24, 0, 'F');
    stream("\x1B[12;40HTEXT");
    clear_window();
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(sim_row_text(r), "") << "row " << r;
    EXPECT_EQ(sim_row_text(24), "F");
    EXPECT_EQ(cursor(), "0,0");
}

}  // namespace
