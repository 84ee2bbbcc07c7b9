// The console model mirrored on a real terminal. The model keeps the PC-98
// screen (80 columns, one cursor, the console's sequences); these hooks write
// only what its changes look like, as VT/xterm sequences and characters in the
// terminal's encoding. Nothing a file holds reaches the terminal as it is, so a
// file can never make the terminal do what the PC-98 console would not.
//
// The view's parts: view_geometry (where the model sits on the terminal, folded
// on a narrow one), view_glyphs (a cell's bytes in the terminal's encoding),
// view_redraw (cells, rows, the window that follows the text, the screen drawn
// again) and view_output (the bytes on their way, the cursor and rendition).
//
// The terminal is a window on the model that follows the cursor and the text
// as it is written: when they go below the terminal's last row the terminal
// scrolls, and what leaves its top goes into the terminal's own scrollback.
// When the model scrolls and the terminal has rows below the model's scroll
// area, the model slides down over them instead, so a tall terminal fills from
// the top and then scrolls too. Nothing the program shows is lost: it is on the
// terminal or in its scrollback. A change of the terminal's size draws the
// window again from the model.
#include <sys/ioctl.h>

#include "machine/common/console_model.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"
#include "machine/host/terminal/view_geometry.h"
#include "machine/host/terminal/view_output.h"
#include "machine/host/terminal/view_redraw.h"
#include "machine/host/terminal/view_state.h"
#include "machine/host/text/encodings.h"

namespace {

// What the terminal reads, as the locale says: the C and POSIX locales count as
// UTF-8.
terminal_encoding locale_terminal_encoding()
{
    switch (locale_encoding()) {
    case encoding_kind::utf8:
        return terminal_encoding::utf8;
    case encoding_kind::shift_jis:
        return terminal_encoding::shift_jis;
    case encoding_kind::other:
        break;
    }
    return terminal_encoding::other;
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
    view_put("\x1B[");
    view_put_number(row + 1);
    view_put(";");
    view_put_number(column + 1);
    view_put("H\x1B[2X\x1B[0m");
    view_flush();
}

void view_start(int row, int column, int ambiguous_columns)
{
    view.ambiguous_columns = ambiguous_columns == 2 ? 2 : 1;
    view.encoding = locale_terminal_encoding();
    if (terminal_fd < 0) {
        console_reset(attr_normal, 0, 0);
        return;
    }
    view.fd = terminal_fd;
    view_read_terminal_size();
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
        view_put("\r\n");
        view_flush();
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
        view_show_row(row);
    view_draw_cell(row, column);
}

void view_erase(int row, int first, int last)
{
    int first_line = view_line_of(row, first);
    int last_line = view_line_of(row, last);
    for (int line = first_line; line <= last_line; ++line) {
        if (!view_line_on_screen(line))
            continue;
        int from = first > view_first_column_of(line) ? first : view_first_column_of(line);
        int to = last < view_end_column_of(line) - 1 ? last : view_end_column_of(line) - 1;
        view_set_attribute(console.clear_attribute);
        view_move_to(view_terminal_row_of(line), from % view.width);
        if (to == view_end_column_of(line) - 1) {
            view_put("\x1B[K");
        } else {
            view_put("\x1B[");
            view_put_number(to - from + 1);
            view_put("X");
        }
    }
}

void view_scroll(int top, int bottom)
{
    if (top != 0) {
        for (int r = top; r <= bottom; ++r)
            view_redraw_row(r);
        return;
    }
    // The whole scroll area moved up by one row. Its last row is brought onto the
    // terminal; the terminal rows below it, if any, take the model's movement by
    // sliding the model down over them, and the terminal scrolls for the rest.
    int last = (bottom + 1) * view.fold - 1;
    view_show_lines(last - view.fold + 1, last);
    int below = view.top + view.rows - 1 - last;
    int slide = below < 0 ? 0 : below < view.fold ? below : view.fold;
    if (slide < view.fold)
        view_scroll_terminal(view.fold - slide);
    view.top -= slide;
    // The new last row's lines that were terminal rows below the area are made blank.
    for (int i = 0; i < slide; ++i)
        view_erase_terminal_row(view_terminal_row_of(bottom * view.fold + i));
}

void view_clear()
{
    // The rows in use scroll into the scrollback, the shell's lines above the
    // start screen with them, rather than being wiped; anything left is erased.
    if (view.lowest_row >= 0)
        view_scroll_terminal(view.lowest_row + 1);
    view_set_attribute(console.clear_attribute);
    view_put("\x1B[2J");
    // A cleared terminal has room from its top row: the model moves up there.
    view.top = 0;
    view.row = unknown;
    view.column = unknown;
    view.lowest_row = unknown;
}

void view_bell()
{
    view_put("\a");
}

void view_cursor_shown(bool shown)
{
    view_put_cursor_shown(shown);
}

void view_after_continue_or_resize()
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
    view_redraw_screen();
    view_place_cursor();
    view_flush();
}

void view_cursor()
{
    view_after_continue_or_resize();
    view_place_cursor();
    view_flush();
}
