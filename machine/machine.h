// The machine services: everything the program needs of the machine it runs on.
// The logic in run/ and paragraph/ calls nothing else of the machine. Two
// implementations define every one of these functions: machine/host (a Linux
// terminal) and machine/sim (a simulated PC-98 the tests drive); the build links
// exactly one of them.
#pragma once

#include <concepts>
#include <cstdint>

using byte = unsigned char;

struct text_file;

// The program's arguments: element 0 the program path (may be empty), then the
// arguments, a null entry after the last; count includes element 0.
void argument_vector(int& count, byte**& args);

// Formats ("%c" one byte, "%d" signed decimal, "%s" byte string) and draws at the
// shared cursor on the screen itself: no escape sequences, own control bytes.
void direct_print(const char* format, ...);
// Colour 0-7 (black, blue, green, cyan, red, magenta, yellow, white) of later
// direct console text; the text is made visible, other attribute bits kept.
void set_text_colour(int colour);
// Blanks the scroll area and puts the cursor at its top left cell.
void clear_window();

// Writes the formatted bytes to the error stream; reaches the console before return.
void error_print(const char* format, ...);
// One byte to the error stream, as error_print("%c", b) writes it.
void error_print_byte(byte b);
// error_print("%c", b) with b a byte, the call that shows each byte of a file,
// goes straight to error_print_byte: no variadic call and no format to read for
// every byte. Any other format with a byte goes on to error_print.
template <typename T>
    requires std::same_as<T, byte>
inline void error_print(const char* format, T b)
{
    if (format[0] == '%' && format[1] == 'c' && format[2] == '\0')
        error_print_byte(b);
    else
        error_print(format, static_cast<int>(b));
}
// Writes the formatted bytes to standard output (buffered in 512 bytes when redirected).
void output_print(const char* format, ...);

// Waits for the next key code 0-255, without echo.
int read_key();
// Whether a key code waits; takes nothing away.
bool key_waiting();

// Sounds the beeper at hz (changing the pitch without a break during a tone).
void beeper_on(uint16_t hz);
// Silences the beeper; the pitch stays set.
void beeper_off();
// Blocks for ms milliseconds; returns at once for 0; keys typed stay queued.
void wait_ms(uint16_t ms);
// Calendar time in whole seconds; differences of two readings are exact.
int32_t now_seconds();
// Seconds in all, on the same clock, that the user has held the display so far
// (a pause while the text is read aloud); never less than a reading before.
int32_t held_seconds();

// Runs line through the command processor and waits; its exit code, or -1 when it
// could not be started (no command processor, line over 123 bytes).
int run_command(const char* line);

// Opens the named file or device for text reading; null when it cannot be opened.
text_file* open_text(const byte* name);
// Whether name names something that could be shown as a file: a regular file, a
// FIFO or a character device (not a directory). Opens nothing.
bool names_a_file(const byte* name);
// The next byte 0-255 (carriage returns dropped), or -1 at the end: end of file,
// the first 1Ah, or a read error. Inline, the same on both machines
// (machine/common/text_file.h): it runs for every byte shown.
inline int read_byte(text_file* file);
// Closes the file; null is ignored.
void close_text(text_file* file);

// One code for each character of code page 932, for comparing texts: the
// PC-98's code (the NEC rows) of a character that lead/trail writes in the IBM
// rows FAh-FCh, as Windows writes 髙 (FBFCh for EEE0h); any other pair as it is.
uint16_t pc98_character_code(byte lead, byte trail);

// Reads an I/O port.
byte port_in(uint16_t port);
// Writes an I/O port.
void port_out(uint16_t port, byte value);
// Software interrupt with AX set and the other registers 0; gives AX after the call.
uint16_t interrupt_call(int number, uint16_t ax);

// Writes out standard output's buffer, closes files, ends with the status.
[[noreturn]] void exit_program(int status);

#include "machine/common/text_file.h"  // read_byte's inline part
