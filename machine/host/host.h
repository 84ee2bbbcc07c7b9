// Parts of the Linux host that its files share with one another.
#pragma once

#include <cstddef>
#include <csignal>
#include <cstdint>

#include "machine/machine.h"

// Audio output: ALSA's "default" device, 16-bit mono at 48 kHz, fed by one render
// thread that mixes the beeper (beeper_on and beeper_off of machine.h) with the
// clips below. Never prints anything and never fails: with no usable device
// everything is silent, and clips still take their playing time.
//
// Opens the device (without blocking) and starts the render thread; call once at
// start, before anything else is shown. Again after audio_shutdown starts afresh.
void audio_start();
// Ends the beeper's tone at once and drops the clips, plays out the little that
// is already queued (silence after the tone's end), stops the render thread and
// closes the device. Normal context only; safe to call more than once.
void audio_shutdown();
// Silences everything at once and for the rest of the run; later beeper calls and
// clips are ignored. Async-signal-safe: it only sets a flag the render thread
// obeys within a few milliseconds.
void audio_silence_now();

// Clips: 16-bit mono PCM at 48 kHz (speech, cues), played in the order given,
// each right after the one before (no gap), mixed with the beeper. Thread-safe.
//
// Queues a copy of count samples to play after the clips already queued.
void audio_play_clip(const int16_t* samples, size_t count);
// How many queued clips have not yet been fully handed to the device (the last
// of them then plays for at most about 10 ms more).
size_t audio_clips_pending();
// Blocks until at most at_most clips are pending; with 0, until the last one has
// been played out. Returns at once when audio is not running.
void audio_wait_clips(size_t at_most = 0);
// Drops every queued clip at once (silent within about 15 ms) and releases
// audio_wait_clips.
void audio_clear_clips();

// ----- Start-up, in the order main calls them -------------------------------

// Keeps the shell's arguments and converts them to code page 932 for the program.
void arguments_start(int count, char** values);
// Opens VELKORN_SPEECH_DEVICE when it is set; when it cannot be opened, says so
// on the error stream and ends the program with status 1.
void speech_device_start();
// Installs the signal handlers (before the terminal is touched).
void signals_start();
// Finds out which channels are terminals, puts the keyboard terminal into the
// run's mode and starts the mirror of the console on the terminal.
void channels_start();

// ----- Arguments --------------------------------------------------------------

// The bytes to open for a file name the program passes: the argument as the user
// typed it when name is one of the converted arguments, else name itself.
const char* original_file_name(const byte* name);

// ----- Channels -----------------------------------------------------------------

// The terminal the console is mirrored on (2 or 1), or -1 when neither is one.
extern int terminal_fd;
// Writes all of data to fd, going on after signals; write errors are dropped.
void write_all(int fd, const void* data, size_t length);
// Writes out standard output's block buffer (redirected standard output only).
void flush_standard_output();

// ----- The terminal ---------------------------------------------------------------

// Saves the keyboard terminal's mode and sets the run's mode (stdin a terminal only).
void terminal_mode_start();
// Sets the run's mode again (after the program was stopped and continued).
void terminal_mode_resume();
// The one way back: the keyboard terminal's mode as it was found, the cursor
// shown and the attributes normal. Async-signal-safe; harmless to call twice.
void terminal_restore();
// Whether stdin is a terminal in the run's mode (keys are decoded).
bool keyboard_is_terminal();

// Asks the terminal on fd (the keyboard's own terminal) where its cursor stands:
// 0-based row and column. Keys typed before the answer stay queued as keys.
bool keyboard_ask_cursor(int fd, int& row, int& column);

// ----- Signals ----------------------------------------------------------------------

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

// ----- Ends ------------------------------------------------------------------------

// Everything a way out needs in normal context: terminal restored, audio shut down.
void host_shutdown();
