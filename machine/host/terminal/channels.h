// The console channels on Linux: which fds are terminals, and writing to them.
#pragma once

#include <cstddef>

// Finds out which channels are terminals, puts the keyboard terminal into the
// run's mode and starts the mirror of the console on the terminal.
void channels_start();

// The terminal the console is mirrored on (2 or 1), or -1 when neither is one.
extern int terminal_fd;
// Writes all of data to fd, going on after signals; write errors are dropped.
void write_all(int fd, const void* data, size_t length);
// Writes out standard output's block buffer (redirected standard output only).
void flush_standard_output();
