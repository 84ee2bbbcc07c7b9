/*
 * Maps model cells to lines and terminal rows through the shared view state. Line numbers depend
 * on the fold, so after it changes view.top still counts old lines until the caller sets it again.
 */
#include "machine/host/terminal/view_geometry.h"

#include <sys/ioctl.h>

#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view_state.h"

void view_read_terminal_size()
{
    winsize size{};
    // A failed call or a zero size keeps the last known size.
    if (ioctl(terminal_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        view.rows = size.ws_row;
        view.columns = size.ws_col;
    }
    view_fold_to_width();
}

void view_fold_to_width()
{
    view.fold = 1;
    view.width = screen_columns;
    if (view.columns >= screen_columns)
        return;
    // One column short of the spare one: one model column a row, and a
    // double-width character drawn as a stand-in one column wide.
    int columns = view.columns < 2 ? 2 : view.columns;
    // At 40 columns, two parts of 40 leave no spare, so three of 27 are taken; a width of 1 fits
    // at the latest.
    for (view.fold = 2;; ++view.fold) {
        view.width = (screen_columns + view.fold - 1) / view.fold;
        if (view.width + 1 <= columns)
            return;
    }
}

int view_model_lines()
{
    return screen_rows * view.fold;
}

int view_line_of(int model_row, int model_column)
{
    return model_row * view.fold + model_column / view.width;
}

int view_terminal_row_of(int line)
{
    return line - view.top;
}

bool view_line_on_screen(int line)
{
    int r = view_terminal_row_of(line);
    return r >= 0 && r < view.rows;
}

int view_first_column_of(int line)
{
    return line % view.fold * view.width;
}

int view_end_column_of(int line)
{
    // With parts of 27 the third would end at 81, so it stops at 80.
    int end = view_first_column_of(line) + view.width;
    return end < screen_columns ? end : screen_columns;
}
