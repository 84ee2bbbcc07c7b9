// The mirror of the console model on a real terminal: the model's view hooks,
// written as VT/xterm sequences in the terminal's own encoding.
#pragma once

// Starts the mirror on terminal_fd: the terminal's size and encoding, and the
// console model placed where the terminal's cursor stands (0-based row and
// column; a row of -1 when the terminal did not say). With no terminal the model
// is only reset.
void view_start(int row, int column);
// Where the bytes of the next console_write go (the channel's own terminal fd).
void view_use_fd(int fd);
// Draws the screen again when the program was continued after a stop (the shell
// wrote on it meanwhile) or the terminal changed its size: a wait calls it when
// a signal woke it, and every console_write looks too.
void view_after_continue();
