// The programs the host starts: the command processor and the speech engine.
// Each runs in a process group of its own, so that every way out can end it and
// whatever it started in turn, and none is left behind in the terminal's
// foreground group.
#pragma once

#include <spawn.h>
#include <sys/types.h>

// Starts path with arguments (and the descriptors actions sets up, or none) as a
// fresh program has the signals, in a process group of its own; the child's id,
// or -1 when it could not be started.
pid_t start_child(const char* path, char* const arguments[], const posix_spawn_file_actions_t* actions);
// The child has been waited for: its id may now be given to another process.
void child_reaped(pid_t child);
// Ends the child's whole group at once and reaps the child.
void end_child(pid_t child);
// Async-signal-safe: ends every child's group that has not been waited for.
void end_children();
