// Run control: the entry routine, the run-wide state and the program's exits.
#pragma once

#include <cstdint>

#include "machine/machine.h"

// Run-wide state, set afresh at the start of every run.
extern bool tone_on;             // the time-up pause plays the alarm melody first
extern bool paragraph_mode;      // every byte shown goes to the paragraph detector
extern bool voice_commands;      // the voice command set instead of the plain one
extern bool single_byte_pattern; // every byte of the pattern is the same: hold rule on
extern byte* pattern;            // the paragraph pattern, inside the option argument
extern int16_t line_no;          // line feeds read so far, plus one
extern int arg_count;            // the argument vector as run received it
extern byte** args;

// The entry routine: checks the arguments, shows the start screen, shows the files.
[[noreturn]] void run(int count, byte** arguments);
// The minutes argument read as a signed 16-bit decimal number.
int16_t minutes_value();
// Banner, error beep and the message on the error stream, then finish.
[[noreturn]] void fail(const char* message, const char* second_message = nullptr);
// Beeper reset, cursor and function-key line back on, exit status 1.
[[noreturn]] void finish();
// Beeper on at 2000 Hz and at once off.
void speaker_reset();
void error_beep();
void show_banner();
