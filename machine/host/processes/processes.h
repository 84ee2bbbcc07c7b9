// The children the host starts: the command processor, the speech engines and
// the restore writer, in one table that every way out ends.
// Each runs in a process group of its own, so that every way out can end it and
// whatever it started in turn, and none is left behind in the terminal's
// foreground group.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstdint>

// Starts path with arguments (and the descriptors actions sets up, or none) as a
// fresh program has the signals, in a process group of its own; the child's id,
// or -1 when it could not be started.
pid_t start_child(const char* path, char* const arguments[], const posix_spawn_file_actions_t* actions);
// The child has been waited for: its id may now be given to another process.
void child_reaped(pid_t child);
// Waits until the child has ended or the deadline has passed (no_deadline: for
// as long as it takes); whether it has ended, its status then in status. On
// the program's thread the wait is the program's own, which acts on signals; a
// worker thread, which leaves the signals to the program's thread, and the
// ends, which run in signal handlers, wait on the child alone, and that wait is
// async-signal-safe.
bool child_ended_by(pid_t child, int& status, int64_t deadline, bool on_program_thread);
// Async-signal-safe: a copy of the program that goes on in its own code (it
// may make only async-signal-safe calls), remembered as start_child's children
// are. What fork gives: 0 in the child, its id, or -1 when it could not be
// started.
pid_t fork_child();
// Async-signal-safe, the one way a child is ended: its whole group killed at
// once, the child reaped (within a bound: one that a device holds is left to
// go with the program) and forgotten. Does nothing to a child already ended
// or forgotten (child_reaped).
void end_child(pid_t child);
// Async-signal-safe: ends every child not yet waited for as end_child does, and
// lets no further program start.
void end_children();
