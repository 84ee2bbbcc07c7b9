// The keyboard terminal's mode, and the one way back to how it was found.
#pragma once

// Saves the keyboard terminal's mode and sets the run's mode (stdin a terminal only).
void terminal_mode_start();
// Sets the run's mode again (after the program was stopped and continued).
void terminal_mode_resume();
// The one way back: the keyboard terminal's mode as it was found, the cursor
// shown and the attributes normal. Async-signal-safe; harmless to call twice.
void terminal_restore();
// Whether stdin is a terminal in the run's mode (keys are decoded).
bool keyboard_is_terminal();
