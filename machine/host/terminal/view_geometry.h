// Where the console model sits on the terminal. Each model row takes `fold`
// terminal rows: one on a terminal of 80 columns or more; on a narrower one the
// row is folded into equal parts of `width` columns, with one column to spare
// for a double-byte character that starts in a part's last column, so every
// character of the 80 columns is on the terminal whole (on a terminal of one
// column, one model column a row, a double-width character as a stand-in). The model's rows, part
// by part, are numbered as lines; the terminal's top row shows line `top`.
#pragma once

// The terminal's size asked again, and the fold for its width.
void view_read_terminal_size();
// The fold for the terminal's width: the fewest equal parts that leave a
// column to spare.
void view_fold_to_width();

// The lines of the whole model.
int view_model_lines();
// The line that shows a model row's column.
int view_line_of(int model_row, int model_column);
int view_terminal_row_of(int line);
bool view_line_on_screen(int line);
// The model columns a line shows: first_column_of up to, not including, end_column_of.
int view_first_column_of(int line);
int view_end_column_of(int line);
