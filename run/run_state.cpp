/*
 * Holds the run-wide state, returns it to its starting values and reads the minutes from args.
 * reset_run_state must come first, because minutes_value reads args[1].
 */
#include "run/run.h"
#include "run/run_internal.h"

bool tone_on;
bool paragraph_mode;
bool voice_commands;
bool single_byte_pattern;
byte* pattern;
int pattern_length;
int16_t line_no;
int arg_count;
byte** args;
int first_file_position;

void reset_run_state(int count, byte** arguments)
{
    tone_on = false;
    paragraph_mode = false;
    voice_commands = false;
    single_byte_pattern = false;
    pattern = nullptr;
    pattern_length = 0;
    line_no = 1;
    arg_count = count;
    args = arguments;
    // Without a paragraph option the files follow the program name and the minutes.
    first_file_position = 2;
}

int16_t minutes_value()
{
    const byte* p = args[1];
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only the low 16 bits count, so arithmetic modulo 2^16 gives the same result
    // for any number of digits without overflow.
    uint16_t value = 0;
    // Stops at the first other character, so "15T" gives 15 and "T" gives 0; "65537" wraps to 1.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = static_cast<uint16_t>(value * 10u + (*p - '0'));
    if (negative)
        value = static_cast<uint16_t>(-value);
    return static_cast<int16_t>(value);
}
