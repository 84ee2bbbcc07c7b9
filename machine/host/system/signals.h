// Signals: the ways out from outside, and job control's stop and continue. The
// handlers only note what arrived and wake the one wait, which acts on it.
#pragma once

#include <csignal>

// Installs the signal handlers (before the terminal is touched).
void signals_start();

// The read end of a pipe that a signal handler writes to: the wait polls it.
extern int signal_wake_fd;
// The ending signal that arrived (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, or any other
// whose default action ends a process), or 0.
extern volatile sig_atomic_t ending_signal;
// Empties the wake pipe once a wait has seen it readable.
void drain_signal_wakes();
// Whether a signal that does not end the program (continue, resize) arrived
// since the last call: the wait then returns, so its caller can look.
bool take_wake_request();
// Whether the program was continued after a stop since the last call.
bool take_repaint_request();
// Puts a repaint request back (taken while the program was in the background).
// The shell's fg sends no signal to a job that runs in the background, so until
// the request is taken the waits look every so often whether it is time.
void keep_repaint_request();
bool awaiting_foreground();
// Whether the terminal's size changed since the last call.
bool take_resize_request();
