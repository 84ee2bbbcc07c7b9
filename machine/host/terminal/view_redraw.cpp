#include "machine/host/terminal/view_redraw.h"

#include "machine/host/terminal/view_geometry.h"
#include "machine/host/terminal/view_glyphs.h"
#include "machine/host/terminal/view_output.h"
#include "machine/host/terminal/view_state.h"

namespace {

bool is_blank(const screen_cell& cell)
{
    return cell.code == blank_code && cell.attribute == console.clear_attribute;
}

bool line_blank(int line)
{
    const screen_cell* cells = console.cells[line / view.fold];
    for (int c = view_first_column_of(line); c < view_end_column_of(line); ++c)
        if (!is_blank(cells[c]))
            return false;
    return true;
}

// One line of the model drawn again on its terminal row (a row past the model's
// last line is made blank).
void redraw_line(int line)
{
    if (!view_line_on_screen(line) || line < 0)
        return;
    view_erase_terminal_row(view_terminal_row_of(line));
    if (line >= view_model_lines())
        return;
    int row = line / view.fold;
    for (int c = view_first_column_of(line); c < view_end_column_of(line); ++c)
        if (console.cells[row][c].part != cell_right && !is_blank(console.cells[row][c]))
            view_draw_cell(row, c);
}

// Every terminal row that shows the model, or lies below it, drawn again.
void redraw_window()
{
    for (int r = 0; r < view.rows; ++r)
        redraw_line(view.top + r);
}

bool row_blank(int row)
{
    for (const screen_cell& cell : console.cells[row])
        if (!is_blank(cell))
            return false;
    return true;
}

}  // namespace

void view_draw_cell(int row, int column)
{
    const screen_cell& cell = console.cells[row][column];
    if (cell.part == cell_right)
        return;
    int line = view_line_of(row, column);
    if (!view_line_on_screen(line))
        return;
    int pc98_columns = cell.part == cell_left ? 2 : 1;
    int first = column % view.width;
    if (first + pc98_columns > view.columns) {
        // A terminal of one column: a stand-in of one column in its place.
        view_move_to(view_terminal_row_of(line), first);
        view_set_attribute(cell.attribute);
        if ((cell.attribute & attr_visible) == 0)
            view_put(" ");
        else
            view_put_narrow_stand_in(cell.code);
        view.column = unknown;
        return;
    }
    view_move_to(view_terminal_row_of(line), first);
    view_set_attribute(cell.attribute);
    // Secret text is drawn as blanks of its width: a terminal that draws
    // concealed text anyway (kitty, GNU screen) has nothing to show, nor has a
    // copy of the screen.
    bool secret = (cell.attribute & attr_visible) == 0;
    int columns = pc98_columns;
    if (secret)
        view_put(pc98_columns == 2 ? "  " : " ");
    else
        columns = view_put_glyph(cell.code, pc98_columns);
    int next = first + pc98_columns;
    if (columns != pc98_columns) {
        view_put("\x1B[");
        view_put_number(next + 1);
        view_put("G");
    }
    view.column = next < view.columns || columns == pc98_columns ? next : unknown;
}

void view_erase_terminal_row(int row)
{
    if (row < 0 || row >= view.rows)
        return;
    view_set_attribute(console.clear_attribute);
    view_move_to(row, 0);
    view_put("\x1B[K");
}

void view_redraw_row(int row)
{
    for (int line = row * view.fold; line < (row + 1) * view.fold; ++line)
        redraw_line(line);
}

// Line feeds on the terminal's last row: its top rows go into its scrollback.
void view_scroll_terminal(int lines)
{
    view_set_attribute(console.clear_attribute);
    view_move_to(view.rows - 1, 0);
    int feeds = lines < view.rows ? lines : view.rows;
    for (int i = 0; i < feeds; ++i)
        view_put("\n");
    view.row = view.rows - 1;
    view.column = unknown;
    view.lowest_row = view.rows - 1;
}

// Brings the lines first..last onto the terminal: down by scrolling the terminal
// (the lines that come into sight are drawn), up by moving the window and drawing it.
void view_show_lines(int first, int last)
{
    if (last - first + 1 > view.rows)
        first = last - view.rows + 1;
    int bottom = view.top + view.rows - 1;
    if (last > bottom) {
        // A screenful at a time, each drawn as it comes into sight, so that no
        // line with text goes by into the scrollback undrawn.
        while (last > bottom) {
            int lines = last - bottom < view.rows ? last - bottom : view.rows;
            view_scroll_terminal(lines);
            view.top += lines;
            for (int line = bottom + 1; line <= bottom + lines; ++line)
                if (line >= 0 && line < view_model_lines() && !line_blank(line))
                    redraw_line(line);
            bottom += lines;
        }
    } else if (first < view.top) {
        view.top = first;
        redraw_window();
    }
}

// A row's lines up to its last one with text, or the cursor's on its row: on a
// narrow terminal a short row's blank parts stay out of sight, where they
// would push its text off the screen.
void view_show_row(int row)
{
    int first = row * view.fold;
    int last = first;
    for (int line = first + view.fold - 1; line > first; --line)
        if (!line_blank(line)) {
            last = line;
            break;
        }
    if (row == console.row) {
        int cursor = view_line_of(row, console.wrap_pending ? screen_columns - 1 : console.column);
        last = cursor > last ? cursor : last;
    }
    view_show_lines(first, last);
}

// The window drawn again from the model. At the same size it is drawn where it
// is (the shell wrote on the screen while the program was stopped). At a new
// size nothing on the terminal is where it was: the terminal has moved its rows
// to and from its scrollback in its own way. So the whole screen goes into the
// scrollback first, and the model is drawn on the empty screen from the first
// row the terminal showed down to the cursor or the last row with text, what
// does not fit scrolling into the scrollback too.
void view_redraw_screen()
{
    int old_top = view.top;
    int old_fold = view.fold;
    int old_rows = view.rows;
    int old_columns = view.columns;
    view_read_terminal_size();
    view.attribute = unknown;
    view.row = unknown;
    view.column = unknown;
    if (view.rows == old_rows && view.columns == old_columns) {
        redraw_window();
    } else {
        view_scroll_terminal(view.rows);
        int first_row = old_top <= 0 ? 0 : old_top / old_fold;
        int last_row = console.row;
        for (int r = screen_rows - 1; r > last_row; --r)
            if (!row_blank(r)) {
                last_row = r;
                break;
            }
        view.top = first_row * view.fold;
        redraw_window();
        view_show_row(last_row);
    }
    view_put_cursor_shown(console.cursor_shown);
}

void view_place_cursor()
{
    view_show_row(console.row);
    // After a glyph in the last column the cursor goes just past it, where the
    // terminal can show that.
    int column = console.wrap_pending ? screen_columns - 1 : console.column;
    int line = view_line_of(console.row, column);
    view_show_lines(line, line);  // a terminal shorter than a folded row shows the cursor's part
    int row = view_terminal_row_of(line);
    if (console.wrap_pending) {
        int after = column % view.width + 1;
        if (view.row == row && view.column == after)
            return;
        view_move_to(row, after < view.columns ? after : view.columns - 1);
        return;
    }
    view_move_to(row, column % view.width);
}
