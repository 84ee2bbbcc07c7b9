// The console channels on Linux: which fds are terminals, and what goes to each.
#pragma once

// Finds out which channels are terminals, makes their writes waitable, puts the
// keyboard terminal into the run's mode and starts the mirror of the console.
void channels_start();
// Writes out standard output's block buffer (redirected standard output only).
void flush_standard_output();
