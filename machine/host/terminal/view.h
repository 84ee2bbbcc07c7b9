// The mirror of the console model on a real terminal: the model's view hooks,
// written as VT/xterm sequences in the terminal's own encoding.
#pragma once

#include "machine/host/terminal/colours.h"

// Starts the mirror on terminal_fd: the terminal's size and encoding, and the
// console model placed where the terminal's cursor stands (0-based row and
// column; a row of -1 when the terminal did not say). ambiguous_columns: how
// wide the terminal draws a character of East Asian ambiguous width (1 or 2).
// With no terminal the model is only reset.
void view_start(int row, int column, int ambiguous_columns);
// The colours drawn from now on (before view_start: what the terminal draws
// and the shade of its background).
void view_set_colours(colour_depth depth, background_shade background);
// Measuring that width: a character of ambiguous width written, concealed, at
// the cursor in column (false when too near the right edge to tell); once the
// cursor has been asked again, the probe erased from row/column.
bool view_write_width_probe(int column);
void view_erase_width_probe(int row, int column);
// Where the bytes of the next console_write go (the channel's own terminal fd).
void view_use_fd(int fd);
// Draws the screen again when the program was continued after a stop (the shell
// wrote on it meanwhile) or the terminal changed its size: a wait calls it when
// a signal woke it, and every console_write looks too.
void view_after_continue_or_resize();
