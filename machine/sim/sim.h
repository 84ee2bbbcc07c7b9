// The simulated PC-98 as the tests drive it. Its state is global, like the
// machine it stands for; sim_reset gives a fresh machine. Nothing here blocks:
// time is virtual and moves only when the program waits or writes, and a key read
// with no key left fails the current test and ends the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/common/console_model.h"
#include "machine/machine.h"

// ----- Machine and runs -------------------------------------------------------

// A fresh machine: blank screen in the normal attribute with the cursor home and
// the function-key line shown, empty key queue, clock at 0 ms, no recordings, a new
// empty file directory, standard output on the screen, COMSPEC set.
void sim_reset();

// Thrown by exit_program and caught by sim_run.
struct sim_exit {
    int status;
};
// Thrown when a run cannot go on (the test has already failed); caught by sim_run.
struct sim_abort {};

// What sim_run gives when the run did not reach exit_program (a key read with no
// key left, a wait that never ends); the test has then already failed.
constexpr int sim_run_aborted = -1;

// Builds the argument vector from command_tail as MS-DOS start-up would, runs the
// program and gives the status it passed to exit_program.
int sim_run(std::string_view command_tail);

// The argument vector from command_tail (at most 127 bytes taken), with wildcards
// searched in the file directory; element 0 is "A:\VELKORN.EXE". It is also what
// argument_vector gives until the next build.
std::vector<std::string> sim_build_arguments(std::string_view command_tail);

// ----- Screen -----------------------------------------------------------------

// The 80 cells of row as code page 932 bytes: a pair gives its two bytes once.
std::string sim_row_bytes(int row);
// The row as UTF-8, trailing blanks dropped: control codes as their control
// pictures (U+2400 up), half-width ASCII pairs (85h row) as ASCII, other codes that
// code page 932 lacks as U+FFFD. With visible_only, secret cells read as blanks.
std::string sim_row_text(int row, bool visible_only = false);
// The cursor, the cells and the rest of the screen's state are console (console_model.h).
// Attribute of a cell (bits of console_model.h).
byte sim_attribute(int row, int column);
// Colour index of a cell: attribute >> 5, G R B order (2 red, 5 cyan, 6 yellow, 7 white).
int sim_colour(int row, int column);
// Whether the cell's text is drawn (not secret).
bool sim_visible(int row, int column);
// One character for each of the 80 cells: its colour index as a digit, or "-" when
// the cell is secret.
std::string sim_row_colours(int row);
// Rows with their numbers (under each row that is not all plain, its colours),
// the cursor and its state: for failure messages.
std::string sim_dump_screen();
// Whether a screen rebuilt only from the view hooks equals the console's cells;
// on a difference, where describes the first one.
bool sim_view_matches(std::string* where = nullptr);

// ----- Channels ---------------------------------------------------------------

// Every byte a channel received, error stream and standard output after text-mode
// translation (each LF as CR LF), whether or not standard output was redirected.
const std::string& sim_channel_bytes(console_channel channel);
// Drops what the channels received so far.
void sim_clear_channel_bytes();
struct sim_write {
    uint64_t ms;
    console_channel channel;
    std::string bytes;  // as the channel received them
};
// Every print call in order, across the three channels.
const std::vector<sim_write>& sim_writes();

// Standard output redirected to a file: it then collects in a 512-byte buffer and
// no longer reaches the screen.
void sim_redirect_output(bool redirected);
// Bytes written to the redirection file so far.
const std::string& sim_output_file();
// Size of each write to the redirection file, in order.
const std::vector<size_t>& sim_output_file_writes();

// ----- Keyboard ---------------------------------------------------------------

// Queues key codes, each byte of keys one code, all available at once.
void sim_type(std::string_view keys);
// Queues one key code that is typed when the virtual clock reaches ms: key_waiting
// does not see it before, and read_key waits (moves the clock) for it.
void sim_type_at(uint64_t ms, int code);
// Key codes still queued.
size_t sim_keys_left();

// ----- Clock and sound --------------------------------------------------------

// Virtual time since sim_reset, in ms.
uint64_t sim_now_ms();
// Makes now_seconds give seconds at this moment; later readings go on from there.
void sim_set_now_seconds(int32_t seconds);
// Moves the calendar clock by seconds (back when negative); virtual time is unchanged.
void sim_shift_clock(int32_t seconds);
// The user holds the display for ms, as a pause while reading aloud holds it:
// time passes with the program held, and held_seconds counts it.
void sim_hold_for(uint64_t ms);
// Virtual ms that each byte the program writes to the error stream takes (before
// text-mode translation: a file's LF costs once).
void sim_set_error_byte_cost_ms(uint32_t ms);
// A run whose virtual time goes past this (default 48 hours) fails and is ended.
void sim_set_time_limit_ms(uint64_t ms);

// Counts that sim_when can wait for.
enum sim_count {
    sim_error_bytes,       // bytes the program wrote to the error stream
    sim_error_line_feeds,  // of them, the line feeds
    sim_key_reads,         // keys read with read_key
};
// Runs action once, right after the nth (1-based, counted from sim_reset) event of
// that kind has happened, e.g. a clock set back after the 3rd line feed is shown.
void sim_when(sim_count count, long nth, std::function<void()> action);

enum sim_sound_kind { sim_beeper_on, sim_beeper_off, sim_bell };
struct sim_sound {
    uint64_t ms;
    sim_sound_kind kind;
    int hz;  // for sim_beeper_on
};
// Beeper events and console bells, in order.
const std::vector<sim_sound>& sim_sounds();

// ----- Signals ----------------------------------------------------------------

// What the host does on a signal from outside, in the simulated machine's
// terms (call them from a sim_when action). The PC-98 has no job control and a
// screen of one size: a stop is time that passes with the program held, and a
// continue or a resize draws the terminal anew from the screen.
// Stopped for ms, then continued.
void sim_stop_for(uint64_t ms);
// Continued without a stop, or the terminal resized.
void sim_repaint();
// An ending signal (SIGINT, SIGTERM...): the machine silences the beeper and the
// run ends where it is, with nothing more written, as the host dies of the
// signal; sim_run gives 128 + number.
[[noreturn]] void sim_end_by_signal(int number);

// ----- Command processor, ports, BIOS -----------------------------------------

// COMSPEC as the environment holds it; null unsets it.
void sim_set_comspec(const char* value);
// Exit code the command processor gives (default 0), and the ms each command takes.
void sim_set_command_result(int code, uint32_t ms = 0);
struct sim_command {
    uint64_t ms;
    std::string line;
};
// The command lines started, in order.
const std::vector<sim_command>& sim_commands();

// What reads of port give, in turn; the last value repeats. Unscripted ports read 00h.
void sim_script_port(uint16_t port, std::vector<byte> values);
struct sim_port_event {
    uint64_t ms;
    uint16_t port;
    byte value;
};
const std::vector<sim_port_event>& sim_port_reads();
const std::vector<sim_port_event>& sim_port_writes();
struct sim_interrupt {
    uint64_t ms;
    int number;
    uint16_t ax;
};
// Interrupt calls in order; each gives AH = 01h (printer ready) with AL kept.
const std::vector<sim_interrupt>& sim_interrupts();
// A run that reads ports this many times (default 1,000,000) is taken to wait for
// ever: it fails and is ended.
void sim_set_port_read_limit(long reads);

// ----- Files ------------------------------------------------------------------

// The directory that stands for the current drive and directory (new for each
// sim_reset, removed with the next one).
std::string sim_directory();
// From the next sim_reset on, the drive is folder (emptied at each reset)
// instead of a new folder of a random name: for a tool whose run must be the
// same each time, since the drive's paths reach what the program compares.
void sim_use_drive_folder(const std::string& folder);
// Creates the file name (backslashes separate directories, created as needed)
// holding bytes. Wildcard searches list files in the order they were created.
void sim_make_file(std::string_view name, std::string_view bytes);
void sim_make_directory(std::string_view name);
// Names open_text was called with, in order, and whether each opened.
struct sim_open {
    std::string name;
    bool opened;
};
const std::vector<sim_open>& sim_opens();
