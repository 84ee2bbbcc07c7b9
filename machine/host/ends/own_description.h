// A file description of the program's own for a console channel.
#pragma once

// Opens the file that fd is open on again, for writing and non-blocking: a file
// description that no other process shares, so that its flags are the program's
// alone to set. -1 where the file cannot be opened again: a socket (a journal's
// stream), a terminal the user may not open (after su), a pseudo-terminal's
// master side (opened again, it would be a new pseudo-terminal). flags:
// O_CLOEXEC or 0.
int open_own_description(int fd, int flags);
