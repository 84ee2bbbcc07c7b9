// The keyboard terminal's mode, and the one way back to how it was found.
#pragma once

// The terminal the console is mirrored on (2 or 1), or -1 when neither is one.
extern int terminal_fd;

// Saves the keyboard terminal's mode and sets the run's mode (stdin a terminal
// only); the ends put both back on every way out.
void terminal_mode_start();
// Whether the program is in the terminal's foreground (or has no terminal):
// in the background it leaves the terminal alone.
bool terminal_in_foreground();
// Sets the run's mode again (after the program was stopped and continued).
void terminal_mode_resume();
// Whether stdin is a terminal in the run's mode (keys are decoded).
bool keyboard_is_terminal();
