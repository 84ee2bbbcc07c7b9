/*
 * Consumes console bytes and keeps the cells, cursor and attributes in the global console up to
 * date. console_write passes bytes either to stream_byte, where the escape scanner sorts them into
 * glyphs, control codes and sequences, or to direct_byte, which knows no sequences. Both paths end
 * in the same draw, scroll and cursor helpers, so they share one screen and cursor but keep
 * separate attributes and lead bytes. Helpers change the cells first and then call the view hook;
 * view_cursor follows once per buffer. console_reset has to run before the first write, since it
 * fills in the blanks and attributes.
 */
#include "machine/common/console_model.h"

#include <cstring>

#include "machine/common/sjis.h"

console_state console;

namespace {

constexpr int last_column = screen_columns - 1;
constexpr int last_row = screen_rows - 1;

// Colour numbers of set_text_colour (B G R bits) as the attribute's G R B index.
constexpr byte text_colour_index[8] = {0, 1, 4, 5, 2, 3, 6, 7};
// SGR 30-37 (and 40-47) in ANSI order: black, red, green, yellow, blue, magenta, cyan, white.
constexpr byte ansi_colour_index[8] = {0, 2, 4, 6, 1, 3, 5, 7};
// SGR 17-23: red, blue, magenta, green, yellow, cyan, white.
constexpr byte nec_colour_index[7] = {2, 1, 3, 4, 6, 5, 7};

// Replaces the three colour bits and keeps the five flag bits: E1h with index 2 becomes 01h | 40h
// = 41h, visible red.
byte with_colour(byte attribute, byte index)
{
    return static_cast<byte>((attribute & 0x1F) | index << 5);
}

int bottom()
{
    return console_scroll_bottom();
}

screen_cell& cell(int row, int column)
{
    return console.cells[row][column];
}

// Calls no view hook, so the caller has to report the blank. The attribute is the clearing one,
// not the stream's current one, so a colour set by SGR does not spread into erased cells.
void set_blank(int row, int column)
{
    cell(row, column) = screen_cell{blank_code, console.clear_attribute, cell_single};
}

void blank_row(int row)
{
    for (int c = 0; c < screen_columns; ++c)
        set_blank(row, c);
}

// Redraws a whole row through view_cell (after a move the view has no hook for).
void report_row(int row)
{
    // Right halves are skipped because view_cell on the left half already stands for both cells.
    for (int c = 0; c < screen_columns; ++c)
        if (cell(row, c).part != cell_right)
            view_cell(row, c);
}

// ----- Screen changes -------------------------------------------------------

void erase(int row, int first, int last)
{
    // Half of a pair cannot stay on screen: the erase takes the other half too.
    if (cell(row, first).part == cell_right && first > 0)
        --first;
    // An erase of columns 10 to 20 with a left half in 20 is widened to 21.
    if (cell(row, last).part == cell_left && last < last_column)
        ++last;
    for (int c = first; c <= last; ++c)
        set_blank(row, c);
    // Reports the widened range, so that a mirror blanks the same cells as the model.
    view_erase(row, first, last);
}

void scroll_up(int top, int last)
{
    // The source and target rows overlap, which memmove allows. When top equals last nothing moves
    // and the row is only blanked.
    std::memmove(&console.cells[top], &console.cells[top + 1],
                 sizeof console.cells[0] * static_cast<size_t>(last - top));
    blank_row(last);
    view_scroll(top, last);
}

void scroll_down(int top, int last)
{
    std::memmove(&console.cells[top + 1], &console.cells[top],
                 sizeof console.cells[0] * static_cast<size_t>(last - top));
    blank_row(top);
    // No hook reports a downward move, so the rows are redrawn one by one once the cells are
    // final.
    for (int r = top; r <= last; ++r)
        report_row(r);
}

void clear_text_area()
{
    // Stops at bottom(), so row 24 is left alone while the function-key line is shown.
    for (int r = 0; r <= bottom(); ++r)
        blank_row(r);
    view_clear();
    console.row = 0;
    console.column = 0;
    console.wrap_pending = false;
}

// Draws a glyph of width 1 or 2 at the cursor's cells; code is the byte or, for a
// pair, lead << 8 | trail.
void draw(uint16_t code, int width, byte attribute)
{
    // The caller must have wrapped already: first + width - 1 may not pass the last column. The
    // cursor is not moved here, because the streams and the direct console advance it differently.
    int row = console.row;
    int first = console.column;
    int last = first + width - 1;
    // Writing over the right half of an old pair would orphan its left half, so that one is
    // blanked and reported before the new glyph is.
    if (cell(row, first).part == cell_right && first > 0) {
        set_blank(row, first - 1);
        view_cell(row, first - 1);
    }
    // The same on the other side: a glyph ending on an old left half orphans the right half after
    // it.
    if (cell(row, last).part == cell_left && last < last_column) {
        set_blank(row, last + 1);
        view_cell(row, last + 1);
    }
    // Both halves carry the full code, so either cell alone tells which character it belongs to.
    if (width == 2) {
        cell(row, first) = screen_cell{code, attribute, cell_left};
        cell(row, last) = screen_cell{code, attribute, cell_right};
    } else {
        cell(row, first) = screen_cell{code, attribute, cell_single};
    }
    view_cell(row, first);
}

// ----- Cursor moves ---------------------------------------------------------

void line_feed()
{
    // console_reset can put the cursor on row 24 while the key line is shown. It is then first
    // brought back to row 23, and the area scrolls from there.
    if (console.row > bottom())
        console.row = bottom();
    if (console.row == bottom())
        scroll_up(0, bottom());
    else
        ++console.row;
}

// The pending wrap is dropped here; if it stayed set, the next stream glyph would break the line a
// second time.
void new_line()
{
    console.column = 0;
    console.wrap_pending = false;
    line_feed();
}

void reverse_line_feed()
{
    // At the top row the text moves down instead of the cursor moving up, and the bottom row of
    // the area is lost.
    if (console.row == 0)
        scroll_down(0, bottom());
    else
        --console.row;
}

// With the wrap pending the cursor stands, as the console sees it, one past the
// last column: a move left starts from there.
void move_left(int n)
{
    int from = console.wrap_pending ? screen_columns : console.column;
    // After a glyph in column 79 with the wrap pending, a move of 1 gives 80 - 1 = 79: the cursor
    // stays on that glyph and only the wrap is cancelled.
    console.column = from - n < 0 ? 0 : from - n;
    console.wrap_pending = false;
}

void move_right(int n)
{
    // The cursor already counts as past the last column, so the wrap stays pending.
    if (console.wrap_pending)
        return;
    console.column = console.column + n > last_column ? last_column : console.column + n;
}

void move_up(int n)
{
    // Vertical moves keep both the column and a pending wrap.
    console.row = console.row - n < 0 ? 0 : console.row - n;
}

void move_down(int n)
{
    console.row = console.row + n > bottom() ? bottom() : console.row + n;
}

void locate(int row, int column)
{
    // Clamping is needed because callers pass on unchecked values: sequence parameters can reach
    // 9999, and a row or column byte below 20h after ESC = comes out negative.
    console.row = row < 0 ? 0 : row > bottom() ? bottom() : row;
    console.column = column < 0 ? 0 : column > last_column ? last_column : column;
    console.wrap_pending = false;
}

// ----- The two streams ------------------------------------------------------

void stream_glyph(uint16_t code, int width)
{
    // The wrap waits until another glyph really comes. A line of exactly 80 columns followed by CR
    // LF therefore moves down one row, not two, as CR cancels the wrap first.
    if (console.wrap_pending)
        new_line();
    if (width == 2 && console.column == last_column) {
        // A double-byte character does not fit in the last column: it stays blank.
        erase(console.row, last_column, last_column);
        new_line();
    }
    draw(code, width, console.stream_attribute);
    // A pair drawn at column 78 ends at 80, past the last column, so the cursor rests on 79 with
    // the wrap pending; one drawn at 77 leaves it on 79 with no wrap.
    if (console.column + width > last_column) {
        console.column = last_column;
        console.wrap_pending = true;
    } else {
        console.column += width;
    }
}

// Control bytes 00h-1Fh other than ESC. A lead byte waiting for its second byte
// keeps waiting (in the scanner): the second byte is the next printable one.
void stream_control(byte b)
{
    switch (b) {
    case 0x07:
        view_bell();
        break;
    case 0x08:
        move_left(1);
        break;
    case 0x09: {
        int from = console.wrap_pending ? screen_columns : console.column;
        // The next multiple of 8 strictly to the right: column 10 goes to 16, and column 16 to 24.
        // From 72 on the stop would be 80 and is held at 79; a tab never changes rows here.
        int stop = (from / 8 + 1) * 8;
        console.column = stop > last_column ? last_column : stop;
        console.wrap_pending = false;
        break;
    }
    case 0x0A:
        line_feed();
        break;
    case 0x0B:
        move_up(1);
        break;
    case 0x0C:
        move_right(1);
        break;
    case 0x0D:
        console.column = 0;
        console.wrap_pending = false;
        break;
    case 0x1E:
        locate(0, 0);
        break;
    default:
        // The other control codes have glyphs of their own on the text screen.
        stream_glyph(b, 1);
        break;
    }
}

// ----- Escape sequences -----------------------------------------------------

void set_function_key_line(bool shown)
{
    // A repeated request must do nothing, as the steps below would erase the bottom row again.
    if (console.function_key_line == shown)
        return;
    if (shown && console.row == last_row) {
        // The bottom row becomes the key line: what the cursor was on moves up with it.
        scroll_up(0, last_row);
        console.row = last_row - 1;
    }
    // Set before bottom() is asked again, so a saved row of 24 is pulled up to 23 when the key
    // line appears.
    console.function_key_line = shown;
    if (console.saved_row > bottom())
        console.saved_row = bottom();
    // Done both ways: the row is handed over empty to the key line, or comes back to the scroll
    // area as a blank row.
    erase(last_row, 0, last_column);
}

void set_cursor_shown(bool shown)
{
    if (console.cursor_shown == shown)
        return;
    console.cursor_shown = shown;
    view_cursor_shown(shown);
}

// Each SGR starts again from the normal attribute; its parameters add up.
void select_graphic_rendition(const int* values, int count)
{
    // With no parameters the loop does not run and the attribute is simply reset. ESC[31;4m gives
    // 41h | 08h = 49h, red and underlined.
    byte a = attr_normal;
    for (int i = 0; i < count; ++i) {
        int v = values[i];
        if (v == 0)
            a = attr_normal;
        else if (v == 2)
            a |= attr_vertical_line;
        else if (v == 4)
            a |= attr_underline;
        else if (v == 5)
            a |= attr_blink;
        else if (v == 7)
            a |= attr_reverse;
        else if (v == 8 || v == 16)
            a &= static_cast<byte>(~attr_visible);
        else if (v >= 17 && v <= 23)
            a = with_colour(a, nec_colour_index[v - 17]);
        else if (v >= 30 && v <= 37)
            a = with_colour(a, ansi_colour_index[v - 30]);
        else if (v >= 40 && v <= 47)
            a = with_colour(a, ansi_colour_index[v - 40]) | attr_reverse;
    }
    // A cell has one colour field, so the last colour wins: 31;44 ends as 25h, blue in reverse.
    // The direct console's attribute is not touched.
    console.stream_attribute = a;
}

void erase_in_line(int mode)
{
    // The cursor's own cell is erased in all three modes, and the cursor does not move. Other
    // modes do nothing.
    int row = console.row;
    if (mode == 0)
        erase(row, console.column, last_column);
    else if (mode == 1)
        erase(row, 0, console.column);
    else if (mode == 2)
        erase(row, 0, last_column);
}

void erase_in_display(int mode)
{
    if (mode == 0) {
        erase(console.row, console.column, last_column);
        for (int r = console.row + 1; r <= bottom(); ++r)
            erase(r, 0, last_column);
    } else if (mode == 1) {
        for (int r = 0; r < console.row; ++r)
            erase(r, 0, last_column);
        erase(console.row, 0, console.column);
    } else if (mode == 2) {
        // Unlike modes 0 and 1, this one also sends the cursor to the top left.
        clear_text_area();
    }
}

void insert_lines(int n)
{
    // Rows from the cursor to the bottom of the area. On row 20 with bottom 23 there are 4:
    // inserting 1 moves three rows down, and inserting 9 is cut to 4, so that nothing is moved and
    // all four are blanked.
    int room = bottom() - console.row + 1;
    n = n > room ? room : n;
    std::memmove(&console.cells[console.row + n], &console.cells[console.row],
                 sizeof console.cells[0] * static_cast<size_t>(room - n));
    for (int r = console.row; r < console.row + n; ++r)
        blank_row(r);
    for (int r = console.row; r <= bottom(); ++r)
        report_row(r);
    console.column = 0;
    console.wrap_pending = false;
}

void delete_lines(int n)
{
    int room = bottom() - console.row + 1;
    n = n > room ? room : n;
    // One scroll at a time, because view_scroll reports a move by a single row.
    for (int i = 0; i < n; ++i)
        scroll_up(console.row, bottom());
    console.column = 0;
    console.wrap_pending = false;
}

void private_mode(byte final, const int* values, int count)
{
    if (final != 'h' && final != 'l')
        return;
    // The sense is turned round for modes 1 and 5: h hides the key line or the cursor, and l shows
    // it. Mode 3 clears the screen either way.
    bool set = final == 'h';
    for (int i = 0; i < count; ++i) {
        if (values[i] == 1)
            set_function_key_line(!set);
        else if (values[i] == 3)
            clear_text_area();  // 20- and 25-line modes both start on a clear screen
        else if (values[i] == 5)
            set_cursor_shown(!set);
    }
}

void control_sequence(byte final)
{
    if (scanner_has_intermediate(console.stream))
        return;
    const byte* p = console.stream.parameters;
    const byte* end = p + console.stream.parameter_count;
    byte marker = 0;
    if (p != end && *p >= 0x3C)
        marker = *p++;
    constexpr int max_values = 16;
    int values[max_values] = {};
    int count = 0;
    // No parameter bytes leave count at 0, while a lone semicolon makes two values of 0. The H and
    // f case and SGR depend on the difference between none and some.
    if (p != end) {
        count = 1;
        for (; p != end; ++p) {
            if (*p == ';') {
                // A seventeenth value would lie outside the array, so the whole sequence is
                // ignored.
                if (count == max_values)
                    return;
                ++count;
            } else if (*p >= '0' && *p <= '9') {
                int& v = values[count - 1];
                // Saturates instead of overflowing: after 1234 a further digit gives 9999, which
                // then stays. Screen limits cut it down later.
                v = v >= 1000 ? 9999 : v * 10 + (*p - '0');
            } else {
                return;  // a sub-parameter or a misplaced marker: not a sequence of ours
            }
        }
    }
    if (marker == '>') {
        private_mode(final, values, count);
        return;
    }
    if (marker != 0)
        return;
    // For counts, a missing value and 0 both mean 1. The erase modes use values[0] itself, since 0
    // is a mode of its own there.
    int n = values[0] == 0 ? 1 : values[0];
    switch (final) {
    case 'm':
        select_graphic_rendition(values, count);
        break;
    // ESC[H, with no parameters, goes to the top left; ESC[5;10H goes to row 4, column 9 counted
    // from 0.
    case 'H':
    case 'f':
        // One parameter alone does not move the cursor.
        if (count != 1)
            locate((values[0] == 0 ? 1 : values[0]) - 1, (values[1] == 0 ? 1 : values[1]) - 1);
        break;
    case 'A':
        move_up(n);
        break;
    case 'B':
        move_down(n);
        break;
    case 'C':
        move_right(n);
        break;
    case 'D':
        move_left(n);
        break;
    case 'K':
        erase_in_line(values[0]);
        break;
    case 'J':
        erase_in_display(values[0]);
        break;
    case 'L':
        insert_lines(n);
        break;
    case 'M':
        delete_lines(n);
        break;
    // The pending wrap is not saved, and the restore clears it through locate. A restore with
    // nothing saved goes to 0, 0.
    case 's':
        console.saved_row = console.row;
        console.saved_column = console.column;
        break;
    case 'u':
        locate(console.saved_row, console.saved_column);
        break;
    default:
        // Queries such as ESC[6n get no answer; everything else unknown is swallowed.
        break;
    }
}

// The designations ESC ) 0 and ESC ) 3 act in the scanner; the others with an
// intermediate mean nothing here.
void escape_sequence(byte final)
{
    if (console.stream.parameter_count > 0)
        return;
    switch (final) {
    case '*':
        clear_text_area();
        break;
    case 'D':
        line_feed();
        break;
    case 'M':
        reverse_line_feed();
        break;
    case 'E':
        new_line();
        break;
    default:
        break;
    }
}

void stream_byte(byte b)
{
    // Both streams feed this one scanner, so a sequence or pair begun on one can be completed by a
    // byte from the other.
    scan_report r = scan_byte(console.stream, b);
    switch (r.event) {
    case scan_event::none:
        break;
    case scan_event::character:
        if (r.code > 0xFF)
            stream_glyph(r.code, sjis_pair_columns(static_cast<byte>(r.code >> 8), static_cast<byte>(r.code)));
        else
            stream_glyph(r.code, 1);
        break;
    case scan_event::control:
        stream_control(static_cast<byte>(r.code));
        break;
    case scan_event::escape_sequence:
        escape_sequence(static_cast<byte>(r.code));
        break;
    case scan_event::control_sequence:
        control_sequence(static_cast<byte>(r.code));
        break;
    case scan_event::locate:
        locate(console.stream.locate_row, console.stream.locate_column);
        break;
    }
}

// ----- The direct console ---------------------------------------------------

void direct_glyph(uint16_t code, int width)
{
    if (console.wrap_pending)
        new_line();
    // The last column keeps what it held, whereas the streams blank it.
    if (width == 2 && console.column == last_column)
        new_line();
    draw(code, width, console.direct_attribute);
    console.column += width;
    // Wraps at once instead of leaving it pending, so a glyph in the last column of the bottom row
    // scrolls the screen immediately.
    if (console.column > last_column)
        new_line();
}

void direct_byte(byte b)
{
    // Whatever byte comes next completes the pair, even a control byte such as 0Dh. The streams
    // would act on that byte and keep waiting.
    if (console.direct_lead >= 0) {
        byte lead = static_cast<byte>(console.direct_lead);
        console.direct_lead = -1;
        direct_glyph(static_cast<uint16_t>(lead << 8 | b), sjis_pair_columns(lead, b));
        return;
    }
    switch (b) {
    case 0x0D:
        console.column = 0;
        console.wrap_pending = false;
        break;
    case 0x0A:
        line_feed();
        break;
    case 0x09: {
        // From column 72 on the stop is 80, which here starts a new line, while the streams stop
        // at column 79.
        int stop = console.wrap_pending ? screen_columns : (console.column / 8 + 1) * 8;
        if (stop > last_column)
            new_line();
        else
            console.column = stop;
        break;
    }
    case 0x08:
        move_left(1);
        break;
    case 0x07:
        view_bell();
        break;
    // ESC arrives here too and is handled like a character to draw.
    default:
        if (sjis_lead(b))
            console.direct_lead = b;
        else
            direct_glyph(b, 1);
        break;
    }
}

}  // namespace

void console_reset(byte start_attribute, int row, int column)
{
    console = console_state{};
    for (auto& line : console.cells)
        for (auto& c : line)
            c = screen_cell{blank_code, start_attribute, cell_single};
    // Taken as given, without clamping; the caller must pass a position on the screen.
    console.row = row;
    console.column = column;
    console.stream_attribute = start_attribute;
    console.direct_attribute = start_attribute;
    console.clear_attribute = start_attribute;
    console.cursor_shown = true;
    console.function_key_line = true;
    scanner_reset(console.stream);
    // The zeroed state is not enough here: 0 would count as a waiting lead byte and swallow the
    // first direct byte into a pair.
    console.direct_lead = -1;
}

// Scanner state and lead bytes outlive the call, so a sequence or a pair may be split between two
// buffers.
void console_write(console_channel channel, const byte* data, size_t length)
{
    if (channel == channel_direct) {
        for (size_t i = 0; i < length; ++i)
            direct_byte(data[i]);
    } else {
        for (size_t i = 0; i < length; ++i)
            stream_byte(data[i]);
    }
    view_cursor();
}

void console_set_direct_colour(int colour)
{
    // Only the low three bits of colour count. Colour 2 maps to index 4, so E1h becomes 81h,
    // visible green; blink, reverse and the line bits are kept.
    console.direct_attribute =
        with_colour(console.direct_attribute, text_colour_index[colour & 7]) | attr_visible;
}

void console_clear_window()
{
    clear_text_area();
    view_cursor();
}

int console_scroll_bottom()
{
    return console.function_key_line ? screen_rows - 2 : screen_rows - 1;
}
