// Signals: the ways out from outside, and the stop and continue of job control.
#pragma once

#include <csignal>

// Installs the signal handlers (before the terminal is touched).
void signals_start();

// The read end of a pipe that a signal handler writes to: a wait on it ends
// whenever a signal arrives.
extern int signal_wake_fd;
// The ending signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT) that arrived, or 0.
extern volatile sig_atomic_t ending_signal;
// Ends the program, terminal restored, by the signal that arrived.
void end_for_signal();
// Acts on an ending signal that arrived: the program ends, by that signal.
inline void check_signals()
{
    if (ending_signal != 0)
        end_for_signal();
}
// Empties the wake pipe once a wait has seen it readable.
void drain_signal_wakes();
// Whether the program was continued after a stop since the last call.
bool take_repaint_request();
// Whether the terminal changed its size since the last call.
bool take_resize_request();
