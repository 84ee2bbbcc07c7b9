// What the files of run control share beyond the run-wide state of run.h.
#pragma once

#include "machine/machine.h"

// Length of pattern, fixed once the option has been taken apart.
extern int pattern_length;
// Index in args of the first file: after the paragraph option when one was
// given, even if its pattern turned out empty.
extern int first_file_position;

void reset_run_state(int count, byte** arguments);
// Shows every file argument in turn; returns after the last.
void display_files();
// The stop when the minutes have run out; returns when the display is to go on.
void time_up_pause();
void alarm_until_space();
// Runs a command line, lets the screen settle and writes a blank and steps back
// over it: the time-up pause and the paragraph signal both begin so.
void run_settled_command(const char* line);
// What a paragraph the detector found sets off: the settled command, then the
// speech device's commands.
void paragraph_signal();
void show_line_number(int16_t n);
