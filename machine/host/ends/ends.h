// The host's side of every way out: what each must undo or end, whichever
// concern set it up. The concerns tell it what they leave behind as they start;
// the ends undo it without calling back into them, so a signal handler can too.
#pragma once

#include <termios.h>

// The keyboard terminal's mode as it was found, put back on every way out.
void keep_found_mode(int fd, const termios& found);
// A terminal the program made its controlling one: let go of first on every
// way out.
void keep_controlling_terminal_taken(int fd);
// The bytes that put the terminal's screen back (cursor shown, attributes
// normal, and whatever else the view changed), written to the terminal on fd on
// every way out, through a file description of their own (restore_bytes.cpp).
// At most 63 bytes; the text is copied.
void keep_restore_bytes(int fd, const char* bytes);

// Async-signal-safe: the found mode, and the restore bytes written without
// blocking; when the terminal does not take them now, a small process of its own
// writes them once it reads again.
void restore_terminal_now();

// A console channel that can take no more bytes: nothing more is written to it,
// and the run ends with status 1 (the terminal restored where there still is one)
// unless it is a standard output that nothing needs (output_can_be_spared).
void channel_lost(int fd);
// Whether channel_lost has been told of fd.
bool channel_is_lost(int fd);
// Standard output, when it is no terminal, carries only erase, cursor and bell
// sequences: a failing one (/dev/full, a pipe whose reader left) is written no
// more, and the text, the prompts and the restore go on on the error stream.
void output_can_be_spared();
// Ends the program by the ending signal that arrived: the terminal restored, the
// sound silenced, every child ended.
[[noreturn]] void end_for_signal();
// The same from a signal handler (a crash, a second ending signal).
[[noreturn]] void end_from_handler(int number);
// Ends at once with status: the terminal restored, the sound silenced, every
// child ended. For the ways out that have nothing left to finish.
[[noreturn]] void end_now(int status);
