// A text read from standard input ("-", /dev/stdin, or any name of the file
// standard input is), as cat and less read one. The keys then come from the
// controlling terminal, so that no byte of the text is taken for a key.
#pragma once

// Looks at the arguments from the second on (the minutes argument is never a
// text): when one of them names standard input, standard input is kept aside
// for the text and the controlling terminal (/dev/tty) takes its place as
// descriptor 0, the keyboard. With no terminal to read keys from, or standard
// input the terminal itself, says so in one sentence and ends the program
// before anything is shown. Runs before the keyboard's terminal is set up.
void standard_input_text_start(int count, char** values);

// A new descriptor for reading the text of standard input when path is one of
// the arguments that named it, else -1 (path is then opened as it is).
int open_standard_input_text(const char* path);
