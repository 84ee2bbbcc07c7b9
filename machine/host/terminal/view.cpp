// The console model mirrored on a real terminal. The model keeps the PC-98
// screen (80 columns, one cursor, the console's sequences); these hooks write
// only what its changes look like, as VT/xterm sequences and characters in the
// terminal's encoding. Nothing a file holds reaches the terminal as it is, so a
// file can never make the terminal do what the PC-98 console would not.
//
// Where the model sits: each model row takes `fold` terminal rows (one on a
// terminal of 80 columns or more; on a narrower one the row is folded into
// equal parts of `width` columns, with one column to spare for a double-byte
// character that starts in a part's last column), so every character of the 80
// columns is on the terminal. The model's rows, part by part, are numbered as
// lines; the terminal's top row shows line `top`. The terminal is a window on
// the model that follows the cursor and the text as it is written: when they go
// below the terminal's last row the terminal scrolls, and what leaves its top
// goes into the terminal's own scrollback. When the model scrolls and the
// terminal has rows below the model's scroll area, the model slides down over
// them instead, so a tall terminal fills from the top and then scrolls too.
// Nothing the program shows is lost: it is on the terminal or in its
// scrollback. A change of the terminal's size draws the window again from the
// model. Every glyph is placed at its model column, whatever width the terminal
// gives it, so the columns never drift.
#include <climits>
#include <cstring>
#include <initializer_list>
#include <cwchar>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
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

struct view_state {
    int fd = -1;               // where the current console_write's bytes go
    int rows = screen_rows;    // the terminal's size
    int columns = screen_columns;
    int fold = 1;              // terminal rows per model row
    int width = screen_columns;  // model columns per terminal row
    int top = 0;               // the model line on the terminal's top row (negative: rows above the model)
    int row = unknown;         // the terminal's cursor, in terminal rows and columns
    int column = unknown;
    int lowest_row = unknown;  // the lowest terminal row written on since the screen was cleared
    int attribute = unknown;   // the model attribute the terminal's rendition now shows
    colour_depth colours = colour_depth::indexed_256;  // what the terminal draws
    background_shade background = background_shade::unknown;
    int ambiguous_columns = 1; // how wide the terminal draws a character of East Asian ambiguous width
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

int model_lines()
{
    return screen_rows * view.fold;
}

int line_of(int model_row, int model_column)
{
    return model_row * view.fold + model_column / view.width;
}

int terminal_row_of(int line)
{
    return line - view.top;
}

bool line_on_screen(int line)
{
    int r = terminal_row_of(line);
    return r >= 0 && r < view.rows;
}

// The cursor to a terminal row and column.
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
        put_number(row + 1);
        put(";");
        put_number(column + 1);
        put("H");
    }
    view.row = row;
    view.column = column;
    if (row > view.lowest_row)
        view.lowest_row = row;
}

// ----- Attributes ----------------------------------------------------------------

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
    put(colour_parameters(view.colours, view.background, attribute >> 5));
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

void put_character(char32_t c)
{
    char bytes[8];
    put(bytes, static_cast<size_t>(glyph_utf8(glyph{c, 0, 1, 1, false, false}, bytes)));
}

// What goes right of a box-drawing character in the second column of its
// two-column cell on a terminal that draws it one column wide: the line that
// leaves it to the right, so a frame stays unbroken (0: nothing leaves it).
// The PC-98's full-width box drawing is U+2500 to U+254B; 1 is a light line,
// 2 a heavy one, 3 the character again (the dashed lines).
constexpr char right_arm[0x4C] = {
    1, 2, 0, 0, 3, 3, 0, 0, 3, 3, 0, 0, 1, 2, 1, 2,  // ─━│┃┄┅┆┇┈┉┊┋┌┍┎┏
    0, 0, 0, 0, 1, 2, 1, 2, 0, 0, 0, 0, 1, 2, 1, 1,  // ┐┑┒┓└┕┖┗┘┙┚┛├┝┞┟
    1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2,  // ┠┡┢┣┤┥┦┧┨┩┪┫┬┭┮┯
    1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2,  // ┰┱┲┳┴┵┶┷┸┹┺┻┼┽┾┿
    1, 1, 1, 1, 2, 1, 2, 2, 2, 1, 2, 2,              // ╀╁╂╃╄╅╆╇╈╉╊╋
};

char32_t right_continuation(char32_t c)
{
    if (c < 0x2500 || c >= 0x2500 + sizeof right_arm)
        return 0;
    switch (right_arm[c - 0x2500]) {
    case 1:
        return 0x2500;
    case 2:
        return 0x2501;
    case 3:
        return c;
    default:
        return 0;
    }
}

// A form every terminal draws one column wide, for a character of ambiguous
// width in a one-column cell on a terminal that draws those two wide. ASCII,
// which every font has (Japanese fonts often lack the half-width forms).
char32_t narrow_form(char32_t c)
{
    switch (c) {
    case 0x2190: return '<';  // ←
    case 0x2191: return '^';
    case 0x2192: return '>';
    case 0x2193: return 'v';
    case 0x25A0: return '#';  // ■
    case 0x25CF: return '*';  // ●
    case 0x25CB: return 'o';  // ○
    case 0x00A6: return '|';  // ¦
    case 0x2571: return '/';
    case 0x2572: return '\\';
    case 0x2573: return 'X';
    case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509: case 0x254C: case 0x254D:
        return '-';
    case 0x2550: return '=';
    case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B: case 0x254E: case 0x254F:
    case 0x2551:
        return '|';
    default:
        break;
    }
    if (c >= 0x2500 && c <= 0x257F)
        return '+';  // corners, tees and crossings
    if (c >= 0x2580 && c <= 0x259F)
        return '#';  // block elements
    return '*';
}

// Writes the glyph of code; gives the columns the terminal takes for it.
int put_glyph(uint16_t code, int pc98_columns)
{
    const glyph& g = glyph_of(code);
    if (view.encoding == terminal_encoding::utf8) {
        int columns = g.ambiguous ? view.ambiguous_columns : g.columns;
        if (columns > pc98_columns) {
            put_character(narrow_form(g.first));
            return 1;
        }
        if (columns < pc98_columns) {
            char32_t continuation = g.mark == 0 ? right_continuation(g.first) : 0;
            if (continuation == 0) {
                // The cell is blanked first, so that its right half shows blank
                // as on the PC-98.
                put("\x1B[2X");
            } else {
                put_character(g.first);
                put_character(continuation);
                return 2;
            }
        }
        char bytes[8];
        put(bytes, static_cast<size_t>(glyph_utf8(g, bytes)));
        return columns;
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
    if (cell.part == cell_right)
        return;
    int line = line_of(row, column);
    if (!line_on_screen(line))
        return;
    int pc98_columns = cell.part == cell_left ? 2 : 1;
    int first = column % view.width;
    if (first + pc98_columns > view.columns)
        return;  // a terminal too narrow even for one folded part shows what fits
    move_to(terminal_row_of(line), first);
    set_attribute(cell.attribute);
    // Secret text is drawn as blanks of its width: a terminal that draws
    // concealed text anyway (kitty, GNU screen) has nothing to show, nor has a
    // copy of the screen.
    bool secret = (cell.attribute & attr_visible) == 0;
    int columns = secret ? (put(pc98_columns == 2 ? "  " : " "), pc98_columns) : put_glyph(cell.code, pc98_columns);
    int next = first + pc98_columns;
    if (columns != pc98_columns) {
        put("\x1B[");
        put_number(next + 1);
        put("G");
    }
    view.column = next < view.columns || columns == pc98_columns ? next : unknown;
}

bool is_blank(const screen_cell& cell)
{
    return cell.code == blank_code && cell.attribute == console.clear_attribute;
}

// The model columns a line shows.
int first_column_of(int line)
{
    return line % view.fold * view.width;
}

int end_column_of(int line)
{
    int end = first_column_of(line) + view.width;
    return end < screen_columns ? end : screen_columns;
}

bool line_blank(int line)
{
    const screen_cell* cells = console.cells[line / view.fold];
    for (int c = first_column_of(line); c < end_column_of(line); ++c)
        if (!is_blank(cells[c]))
            return false;
    return true;
}

void erase_terminal_row(int row)
{
    if (row < 0 || row >= view.rows)
        return;
    set_attribute(console.clear_attribute);
    move_to(row, 0);
    put("\x1B[K");
}

// One line of the model drawn again on its terminal row (a row past the model's
// last line is made blank).
void redraw_line(int line)
{
    if (!line_on_screen(line) || line < 0)
        return;
    erase_terminal_row(terminal_row_of(line));
    if (line >= model_lines())
        return;
    int row = line / view.fold;
    for (int c = first_column_of(line); c < end_column_of(line); ++c)
        if (console.cells[row][c].part != cell_right && !is_blank(console.cells[row][c]))
            draw_cell(row, c);
}

void redraw_row(int row)
{
    for (int line = row * view.fold; line < (row + 1) * view.fold; ++line)
        redraw_line(line);
}

// Every terminal row that shows the model, or lies below it, drawn again.
void redraw_window()
{
    for (int r = 0; r < view.rows; ++r)
        redraw_line(view.top + r);
}

void put_cursor_shown(bool shown)
{
    put(shown ? "\x1B[?25h" : "\x1B[?25l");
}

// ----- The window on the model -----------------------------------------------------

// Line feeds on the terminal's last row: its top rows go into its scrollback.
void scroll_terminal(int lines)
{
    set_attribute(console.clear_attribute);
    move_to(view.rows - 1, 0);
    int feeds = lines < view.rows ? lines : view.rows;
    for (int i = 0; i < feeds; ++i)
        put("\n");
    view.row = view.rows - 1;
    view.column = unknown;
    view.lowest_row = view.rows - 1;
}

// Brings the lines first..last onto the terminal: down by scrolling the terminal
// (the lines that come into sight are drawn), up by moving the window and drawing it.
void show_lines(int first, int last)
{
    if (last - first + 1 > view.rows)
        first = last - view.rows + 1;
    int bottom = view.top + view.rows - 1;
    if (last > bottom) {
        int lines = last - bottom;
        scroll_terminal(lines);
        view.top += lines;
        int shown_from = lines < view.rows ? bottom + 1 : view.top;
        for (int line = shown_from; line <= view.top + view.rows - 1; ++line)
            if (line >= 0 && line < model_lines() && !line_blank(line))
                redraw_line(line);
    } else if (first < view.top) {
        view.top = first;
        redraw_window();
    }
}

void show_row(int row)
{
    show_lines(row * view.fold, row * view.fold + view.fold - 1);
}

// The fold for the terminal's width: the fewest equal parts that leave a column
// to spare for a double-byte character starting in a part's last column.
void set_layout()
{
    view.fold = 1;
    view.width = screen_columns;
    if (view.columns >= screen_columns)
        return;
    int columns = view.columns < 3 ? 3 : view.columns;
    for (view.fold = 2;; ++view.fold) {
        view.width = (screen_columns + view.fold - 1) / view.fold;
        if (view.width + 1 <= columns)
            return;
    }
}

void read_terminal_size()
{
    winsize size{};
    if (ioctl(terminal_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        view.rows = size.ws_row;
        view.columns = size.ws_col;
    }
    set_layout();
}

bool row_blank(int row)
{
    for (const screen_cell& cell : console.cells[row])
        if (!is_blank(cell))
            return false;
    return true;
}

// The window drawn again from the model. At the same size it is drawn where it
// is (the shell wrote on the screen while the program was stopped). At a new
// size nothing on the terminal is where it was: the terminal has moved its rows
// to and from its scrollback in its own way. So the whole screen goes into the
// scrollback first, and the model is drawn on the empty screen from the first
// row the terminal showed down to the cursor or the last row with text, what
// does not fit scrolling into the scrollback too.
void redraw()
{
    int old_top = view.top;
    int old_fold = view.fold;
    int old_rows = view.rows;
    int old_columns = view.columns;
    read_terminal_size();
    view.attribute = unknown;
    view.row = unknown;
    view.column = unknown;
    if (view.rows == old_rows && view.columns == old_columns) {
        redraw_window();
    } else {
        scroll_terminal(view.rows);
        int first_row = old_top <= 0 ? 0 : old_top / old_fold;
        int last_row = console.row;
        for (int r = screen_rows - 1; r > last_row; --r)
            if (!row_blank(r)) {
                last_row = r;
                break;
            }
        view.top = first_row * view.fold;
        redraw_window();
        show_row(last_row);
    }
    put_cursor_shown(console.cursor_shown);
}

void place_cursor()
{
    show_row(console.row);
    // After a glyph in the last column the cursor goes just past it, where the
    // terminal can show that.
    int column = console.wrap_pending ? screen_columns - 1 : console.column;
    int line = line_of(console.row, column);
    show_lines(line, line);  // a terminal shorter than a folded row shows the cursor's part
    int row = terminal_row_of(line);
    if (console.wrap_pending) {
        int after = column % view.width + 1;
        if (view.row == row && view.column == after)
            return;
        move_to(row, after < view.columns ? after : view.columns - 1);
        return;
    }
    move_to(row, column % view.width);
}

}  // namespace

bool view_write_width_probe(int column)
{
    winsize size{};
    if (ioctl(terminal_fd, TIOCGWINSZ, &size) != 0 || column + 2 >= size.ws_col)
        return false;
    // White circle, concealed: East Asian width "ambiguous".
    static constexpr char probe[] = "\x1B[0;8m\xE2\x97\x8B";
    write_all(terminal_fd, probe, sizeof probe - 1);
    return true;
}

void view_erase_width_probe(int row, int column)
{
    view.fd = terminal_fd;
    put("\x1B[");
    put_number(row + 1);
    put(";");
    put_number(column + 1);
    put("H\x1B[2X\x1B[0m");
    flush();
}

void view_start(int row, int column, int ambiguous_columns)
{
    view.ambiguous_columns = ambiguous_columns == 2 ? 2 : 1;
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
    if (row >= view.rows)
        row = view.rows - 1;
    if (column >= view.width) {
        // A column the folded row does not have: the model starts on a line of its own.
        put("\r\n");
        flush();
        row = row + 1 < view.rows ? row + 1 : row;
        column = 0;
    }
    // The model's first row is the cursor's row: whatever the shell left above it
    // stays, and what the start screen writes goes on downwards from there.
    console_reset(attr_normal, 0, column);
    view.top = -row;
    view.row = row;
    view.column = column;
    view.lowest_row = row;
    view.attribute = unknown;
}

void view_set_colours(colour_depth depth, background_shade background)
{
    view.colours = depth;
    view.background = background;
}

void view_use_fd(int fd)
{
    view.fd = fd;
}

// ----- The model's view hooks ------------------------------------------------------

void view_cell(int row, int column)
{
    // Text is written at the cursor: the window follows it there. Rows drawn
    // again elsewhere (lines inserted or deleted) are drawn where they are seen.
    if (row == console.row)
        show_row(row);
    draw_cell(row, column);
}

void view_erase(int row, int first, int last)
{
    int first_line = line_of(row, first);
    int last_line = line_of(row, last);
    for (int line = first_line; line <= last_line; ++line) {
        if (!line_on_screen(line))
            continue;
        int from = first > first_column_of(line) ? first : first_column_of(line);
        int to = last < end_column_of(line) - 1 ? last : end_column_of(line) - 1;
        set_attribute(console.clear_attribute);
        move_to(terminal_row_of(line), from % view.width);
        if (to == end_column_of(line) - 1) {
            put("\x1B[K");
        } else {
            put("\x1B[");
            put_number(to - from + 1);
            put("X");
        }
    }
}

void view_scroll(int top, int bottom)
{
    if (top != 0) {
        for (int r = top; r <= bottom; ++r)
            redraw_row(r);
        return;
    }
    // The whole scroll area moved up by one row. Its last row is brought onto the
    // terminal; the terminal rows below it, if any, take the model's movement by
    // sliding the model down over them, and the terminal scrolls for the rest.
    int last = (bottom + 1) * view.fold - 1;
    show_lines(last - view.fold + 1, last);
    int below = view.top + view.rows - 1 - last;
    int slide = below < 0 ? 0 : below < view.fold ? below : view.fold;
    if (slide < view.fold)
        scroll_terminal(view.fold - slide);
    view.top -= slide;
    // The new last row's lines that were terminal rows below the area are made blank.
    for (int i = 0; i < slide; ++i)
        erase_terminal_row(terminal_row_of(bottom * view.fold + i));
}

void view_clear()
{
    // The rows in use scroll into the scrollback, the shell's lines above the
    // start screen with them, rather than being wiped; anything left is erased.
    if (view.lowest_row >= 0)
        scroll_terminal(view.lowest_row + 1);
    set_attribute(console.clear_attribute);
    put("\x1B[2J");
    // A cleared terminal has room from its top row: the model moves up there.
    view.top = 0;
    view.row = unknown;
    view.column = unknown;
    view.lowest_row = unknown;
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
    bool continued = take_repaint_request();
    bool resized = take_resize_request();
    if (!continued && !resized)
        return;
    // Continued in the background (bg): the shell owns the screen until fg
    // continues the program again, and the screen is drawn then at the size
    // the terminal has.
    if (!terminal_in_foreground()) {
        keep_repaint_request();
        return;
    }
    if (continued)
        terminal_mode_resume();
    if (terminal_fd < 0)
        return;
    view.fd = terminal_fd;
    redraw();
    place_cursor();
    flush();
}

void view_cursor()
{
    view_after_continue();
    place_cursor();
    flush();
}
