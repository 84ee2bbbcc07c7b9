// Drawing the console model on the terminal: a cell, a row, the window that
// follows the cursor and the text as they go below the terminal's last row
// (what leaves its top goes into the terminal's own scrollback), and the whole
// screen again after a stop or a change of size.
#pragma once

// A model cell at its model column, whatever width the terminal gives its glyph.
void view_draw_cell(int row, int column);
// A terminal row made blank in the model's clear attribute.
void view_erase_terminal_row(int row);
// The lines of a model row drawn again where they are.
void view_redraw_row(int row);
// Line feeds on the terminal's last row.
void view_scroll_terminal(int lines);
// Brings the model lines first..last onto the terminal.
void view_show_lines(int first, int last);
void view_show_row(int row);
// The screen drawn again from the model, at the terminal's size now.
void view_redraw_screen();
// The terminal's cursor to the model's.
void view_place_cursor();
