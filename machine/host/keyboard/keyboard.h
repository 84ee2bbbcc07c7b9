// The keyboard: keys from a terminal or from a pipe.
#pragma once

// Asks the terminal on fd (the keyboard's own terminal) where its cursor stands:
// 0-based row and column. Keys typed before the answer stay queued as keys. A
// terminal answers its queries in turn, so the answer to one asked before
// comes first, and is taken on the way.
bool keyboard_ask_cursor(int fd, int& row, int& column);
// Asks the terminal on fd what colour its background is, without waiting: ask
// where the cursor stands next, and the answer, if the terminal gives one, has
// come by the time that answer has. keyboard_background then gives it, each
// component 0-65535.
void keyboard_ask_background(int fd);
bool keyboard_background(int& red, int& green, int& blue);

// Reads what the terminal has ready, without waiting, and says whether an
// Escape is among the keys typed and not yet read: read aloud, it ends the run.
bool keyboard_escape_waiting();
// Takes key out of the keys read by keyboard_escape_waiting and not yet read,
// the first of them that is key, leaving the others in their order; whether
// there was one.
bool keyboard_take_key(int key);
// What a wait for something else may also wait on, to look again at the keys
// as soon as more are typed: standard input, or -1 while no more can be taken
// (a pipe's or a file's bytes read ahead fill the buffer, or the input has
// ended). A terminal is always read: keys that do not fit are dropped whole, an
// Escape among them kept.
int keyboard_wait_fd();

// read_key and key_waiting of the machine, once the voice has caught up.
int keyboard_read_key();
bool keyboard_key_waiting();
