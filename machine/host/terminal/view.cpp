// The console model mirrored on a real terminal. The model keeps the PC-98
// screen (80 columns, one cursor, the console's sequences); these hooks write
// only what its changes look like, as VT/xterm sequences and characters in the
// terminal's encoding. Nothing a file holds reaches the terminal as it is, so a
// file can never make the terminal do what the PC-98 console would not.
//
// The model's 25 rows sit on the terminal's rows from `offset` down, placed so
// that the model's scroll area ends on the terminal's last row where it can
// (the PC-98 function-key line, never drawn here, below it): a line feed at the
// bottom then scrolls the terminal itself, and what leaves the top goes into its
// scrollback. Every glyph is placed at the model's column, whatever width the
// terminal gives it, so the columns never drift.
#include <climits>
#include <cstring>
#include <initializer_list>
#include <cwchar>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/common/console_model.h"
#include "machine/common/glyph.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"

namespace {

enum class terminal_encoding { utf8, shift_jis, other };

constexpr int unknown = -1;
constexpr int last_model_row = screen_rows - 1;

struct view_state {
    int fd = -1;               // where the current console_write's bytes go
    int rows = screen_rows;    // the terminal's size
    int columns = screen_columns;
    int offset = 0;            // terminal row of model row 0 (negative on a short terminal)
    int row = unknown;         // the terminal's cursor, in model rows and columns
    int column = unknown;      // (screen_columns after a glyph in the last column)
    int attribute = unknown;   // the model attribute the terminal's rendition now shows
    terminal_encoding encoding = terminal_encoding::utf8;
    char buffer[8192];
    size_t length = 0;
};

view_state view;

// ----- Output buffer: one write(2) per console_write -------------------------

void flush()
{
    if (view.length == 0 || view.fd < 0) {
        view.length = 0;
        return;
    }
    size_t length = view.length;
    view.length = 0;
    write_all(view.fd, view.buffer, length);
}

void put(const char* data, size_t length)
{
    if (view.length + length > sizeof view.buffer)
        flush();
    std::memcpy(view.buffer + view.length, data, length);
    view.length += length;
}

void put(const char* text)
{
    put(text, std::strlen(text));
}

void put_number(int n)
{
    char digits[12];
    int i = sizeof digits;
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    put(digits + i, sizeof digits - static_cast<size_t>(i));
}

// ----- Where things are ------------------------------------------------------

int terminal_row(int model_row)
{
    return model_row + view.offset;
}

bool on_screen(int model_row)
{
    int r = terminal_row(model_row);
    return r >= 0 && r < view.rows;
}

void move_to(int row, int column)
{
    if (view.row == row && view.column == column)
        return;
    if (view.row == row && view.column != unknown) {
        if (column == 0) {
            put("\r");
        } else {
            put("\x1B[");
            put_number(column + 1);
            put("G");
        }
    } else {
        put("\x1B[");
        put_number(terminal_row(row) + 1);
        put(";");
        put_number(column + 1);
        put("H");
    }
    view.row = row;
    view.column = column;
}

// ----- Attributes ----------------------------------------------------------------

// The attribute's G R B colour index as an SGR foreground; white is the
// terminal's own normal colour.
constexpr const char* colour_codes[8] = {";30", ";34", ";31", ";35", ";32", ";36", ";33", ""};

void set_attribute(byte attribute)
{
    if (view.attribute == attribute)
        return;
    put("\x1B[0");
    if ((attribute & attr_visible) == 0)
        put(";8");  // secret: concealed, still taking its cells
    if ((attribute & attr_blink) != 0)
        put(";5");
    if ((attribute & attr_reverse) != 0)
        put(";7");
    if ((attribute & attr_underline) != 0)
        put(";4");
    put(colour_codes[attribute >> 5]);
    put("m");
    view.attribute = attribute;
}

// ----- Glyphs ----------------------------------------------------------------------

bool is_shift_jis_codeset(const char* codeset)
{
    for (const char* name : {"SJIS", "SHIFT_JIS", "SHIFT-JIS", "CP932", "WINDOWS-31J", "MS_KANJI",
                             "SHIFT_JISX0213"})
        if (strcasecmp(codeset, name) == 0)
            return true;
    return false;
}

// A character in the locale's own encoding; false when it has none there.
bool put_in_locale(char32_t c, int& columns)
{
    char bytes[MB_LEN_MAX];
    mbstate_t state{};
    size_t n = wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    if (n == static_cast<size_t>(-1))
        return false;
    int width = wcwidth(static_cast<wchar_t>(c));
    columns = view.encoding == terminal_encoding::shift_jis ? static_cast<int>(n)
              : width > 0                                  ? width
                                                           : 1;
    put(bytes, n);
    return true;
}

// Writes the glyph of code; gives the columns the terminal takes for it.
int put_glyph(uint16_t code, int pc98_columns)
{
    const glyph& g = glyph_of(code);
    if (view.encoding == terminal_encoding::utf8) {
        char bytes[8];
        put(bytes, static_cast<size_t>(glyph_utf8(g, bytes)));
        return g.columns;
    }
    if (view.encoding == terminal_encoding::shift_jis) {
        // The terminal reads code page 932 itself: a pair it has, an ASCII byte
        // or a half-width katakana goes as it is.
        int lead = code >> 8;
        bool own_row = lead == 0x85 || lead == 0x86;
        if (code >= 0x100 && !g.replacement && !own_row) {
            char pair[2] = {static_cast<char>(lead), static_cast<char>(code & 0xFF)};
            put(pair, 2);
            return 2;
        }
        if ((code >= 0x20 && code < 0x7F && code != 0x5C && code != 0x7C) || (code >= 0xA1 && code <= 0xDF)) {
            char single = static_cast<char>(code);
            put(&single, 1);
            return 1;
        }
    }
    int columns = 1;
    if (!g.replacement && g.mark == 0 && put_in_locale(g.first, columns))
        return columns;
    put(pc98_columns == 2 ? "??" : "?");
    return pc98_columns;
}

void draw_cell(int row, int column)
{
    const screen_cell& cell = console.cells[row][column];
    if (!on_screen(row) || cell.part == cell_right)
        return;
    int pc98_columns = cell.part == cell_left ? 2 : 1;
    if (column + pc98_columns > view.columns)
        return;  // a terminal narrower than the screen shows what fits
    move_to(row, column);
    set_attribute(cell.attribute);
    // A glyph one column wide in a two-column cell: the cell is blanked first, so
    // its right half shows as on the PC-98 however wide the terminal draws it.
    const glyph& g = glyph_of(cell.code);
    if (pc98_columns == 2 && view.encoding == terminal_encoding::utf8 && g.columns == 1)
        put("\x1B[2X");
    int columns = put_glyph(cell.code, pc98_columns);
    int next = column + pc98_columns;
    if (columns != pc98_columns) {
        put("\x1B[");
        put_number(next + 1);
        put("G");
    }
    view.column = next < view.columns || columns == pc98_columns ? next : unknown;
}

bool row_blank(int row)
{
    for (const screen_cell& cell : console.cells[row])
        if (cell.code != blank_code || cell.attribute != console.clear_attribute)
            return false;
    return true;
}

void erase_line_from(int row, int first)
{
    set_attribute(console.clear_attribute);
    move_to(row, first);
    put("\x1B[K");
}

void redraw_row(int row)
{
    if (!on_screen(row))
        return;
    erase_line_from(row, 0);
    for (int c = 0; c < screen_columns; ++c) {
        const screen_cell& cell = console.cells[row][c];
        if (cell.part != cell_right && (cell.code != blank_code || cell.attribute != console.clear_attribute))
            draw_cell(row, c);
    }
}

// The rows first..last of the terminal show other rows than the model's now.
void redraw_rows_unless_blank(int first, int last)
{
    bool all_blank = true;
    for (int r = first; r <= last && r <= last_model_row; ++r)
        all_blank = all_blank && row_blank(r);
    if (all_blank)
        return;
    for (int r = first; r <= last && r <= last_model_row; ++r)
        redraw_row(r);
}

void put_cursor_shown(bool shown)
{
    put(shown ? "\x1B[?25h" : "\x1B[?25l");
}

// ----- Where the model sits on the terminal --------------------------------------

// The offset that puts the model's scroll area on the terminal's last rows: on a
// terminal of 25 rows or more its function-key line takes the last row, on a
// shorter one the key line goes first.
int bottom_offset()
{
    return view.rows >= screen_rows ? view.rows - screen_rows : view.rows - (screen_rows - 1);
}

void read_terminal_size()
{
    winsize size{};
    if (ioctl(terminal_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        view.rows = size.ws_row;
        view.columns = size.ws_col;
    }
}

}  // namespace

void view_start(int row, int column)
{
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        view.encoding = terminal_encoding::utf8;  // the C and POSIX locales count as UTF-8
    else if (is_shift_jis_codeset(codeset))
        view.encoding = terminal_encoding::shift_jis;
    else
        view.encoding = terminal_encoding::other;
    if (terminal_fd < 0) {
        console_reset(attr_normal, 0, 0);
        return;
    }
    view.fd = terminal_fd;
    read_terminal_size();
    // Without an answer the cursor is taken to be on the last row, where a shell
    // that has filled the screen leaves it.
    if (row < 0) {
        row = view.rows - 1;
        column = 0;
    }
    int bottom = screen_rows - 2;  // the scroll area's last row while the key line is shown
    view.offset = row - bottom > 0 ? row - bottom : 0;
    if (view.offset > bottom_offset())
        view.offset = bottom_offset();
    int model_row = row - view.offset;
    if (model_row > bottom) {
        // The cursor stands on the key line's row: the screen moves up one line for it.
        put("\r\n");
        flush();
        model_row = bottom;
        column = 0;
    }
    if (column >= screen_columns)
        column = screen_columns - 1;
    console_reset(attr_normal, model_row, column);
    view.row = model_row;
    view.column = column;
    view.attribute = unknown;
}

void view_use_fd(int fd)
{
    view.fd = fd;
}

void view_repaint()
{
    view.length = 0;
    view.attribute = unknown;
    view.row = unknown;
    view.column = unknown;
    read_terminal_size();
    for (int r = 0; r <= last_model_row; ++r)
        redraw_row(r);
    put_cursor_shown(console.cursor_shown);
}

// ----- The model's view hooks ------------------------------------------------------

void view_cell(int row, int column)
{
    draw_cell(row, column);
}

void view_erase(int row, int first, int last)
{
    if (!on_screen(row))
        return;
    if (last == screen_columns - 1) {
        erase_line_from(row, first);
        return;
    }
    set_attribute(console.clear_attribute);
    move_to(row, first);
    put("\x1B[");
    put_number(last - first + 1);
    put("X");
}

void view_scroll(int top, int bottom)
{
    int terminal_bottom = view.rows - 1 - view.offset;  // the model row on the terminal's last row
    if (top == 0 && terminal_bottom <= last_model_row) {
        // The terminal scrolls itself: a line feed on its last row.
        set_attribute(console.clear_attribute);
        move_to(terminal_bottom, 0);
        put("\n");
        int first = bottom < terminal_bottom ? bottom : terminal_bottom;
        if (first != terminal_bottom)
            redraw_rows_unless_blank(first, terminal_bottom + 1);
        else if (bottom > terminal_bottom)
            redraw_row(terminal_bottom);
        return;
    }
    if (top == 0) {
        // The model ends above the terminal's last row: scroll inside a margin.
        set_attribute(console.clear_attribute);
        int first = terminal_row(0) < 0 ? 0 : terminal_row(0);
        put("\x1B[");
        put_number(first + 1);
        put(";");
        put_number(terminal_row(bottom) + 1);
        put("r\x1B[");
        put_number(terminal_row(bottom) + 1);
        put(";1H\n\x1B[r");
        view.row = unknown;
        view.column = unknown;
        return;
    }
    for (int r = top; r <= bottom; ++r)
        redraw_row(r);
}

void view_clear()
{
    set_attribute(console.clear_attribute);
    put("\x1B[2J");
    // A cleared terminal has room from its top row: the model moves up there.
    if (view.rows >= screen_rows)
        view.offset = 0;
    view.row = unknown;
    view.column = unknown;
}

void view_bell()
{
    put("\a");
}

void view_cursor_shown(bool shown)
{
    put_cursor_shown(shown);
}

void view_after_continue()
{
    if (!take_repaint_request())
        return;
    // Continued in the background (bg): the shell owns the screen until fg
    // continues the program again.
    if (!terminal_in_foreground()) {
        keep_repaint_request();
        return;
    }
    terminal_mode_resume();
    if (terminal_fd < 0)
        return;
    view.fd = terminal_fd;
    view_repaint();
    view_cursor();
}

void view_cursor()
{
    view_after_continue();
    bool at_line_end = console.wrap_pending && view.row == console.row && view.column == screen_columns;
    if (!at_line_end && on_screen(console.row))
        move_to(console.row, console.column);
    flush();
}
