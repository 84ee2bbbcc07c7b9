// The bytes that put the terminal's screen back on every way out, and the small
// process that writes them when the terminal does not take them at once.
// keep_restore_bytes (ends.h) says what they are.
#pragma once

// Async-signal-safe: writes what the terminal takes now, never waiting; the
// rest, if any, is left to a writer process of its own, which waits for the
// terminal to read and gives up after a minute.
void write_restore_bytes();
// Async-signal-safe: ends a writer left from a stop, once the program is
// continued and puts the screen back itself. Its bytes would come in the middle
// of the program's own.
void end_restore_writer();
