#include <cstring>

#include "paragraph/paragraph.h"
#include "run/run.h"
#include "run/run_internal.h"
#include "run/texts.h"

namespace {

// On Linux a path may begin with /d or /D too (/dev/fd/63 from the shell's
// <(...), /data/book.txt): one that names a file is a file, never a pattern.
// No pattern a reader writes ("/D。^　") names one.
bool is_paragraph_option(const byte* argument)
{
    return argument[0] == '/' && (argument[1] == 'd' || argument[1] == 'D') && !names_a_file(argument);
}

// Takes the option letters off the front of the option argument; the rest is
// the pattern.
void prepare_pattern()
{
    byte* option = args[2];
    size_t length = std::strlen(reinterpret_cast<char*>(option));
    std::memmove(option, option + 2, length - 1);
    pattern = option;
    pattern_length = static_cast<int>(length - 2);
    if (pattern_length == 0)
        paragraph_mode = false;
    single_byte_pattern = true;
    for (int i = 1; i < pattern_length; ++i)
        if (pattern[i] != pattern[0])
            single_byte_pattern = false;
    set_paragraph_pattern(pattern, pattern_length, single_byte_pattern);
}

void check_arguments()
{
    if (arg_count == 1)
        fail(usage_text_1, usage_text_2);
    if (arg_count == 2) {
        if (minutes_value() <= 0)
            fail(minutes_error_text);
        fail(option_2_error_text);
    }
    int16_t minutes = minutes_value();
    if (minutes <= 0 || minutes >= 1000)
        fail(minutes_error_text);
    if (is_paragraph_option(args[2])) {
        paragraph_mode = true;
        first_file_position = 3;
        if (arg_count == 3)
            fail(option_3_error_text);
        voice_commands = args[2][1] == 'D';
    }
    text_file* first = open_text(args[first_file_position]);
    if (first == nullptr)
        fail(file_error_text);
    close_text(first);
    size_t minutes_length = std::strlen(reinterpret_cast<char*>(args[1]));
    if (minutes_length > 0) {
        byte last = args[1][minutes_length - 1];
        tone_on = last == 't' || last == 'T';
    }
    if (paragraph_mode)
        prepare_pattern();
}

void show_start_screen()
{
    show_banner();
    error_print(notice_text, minutes_value());
    direct_print("%s", start_prompt_text);
}

}  // namespace

void run(int count, byte** arguments)
{
    reset_run_state(count, arguments);
    reset_paragraph_state();
    check_arguments();
    show_start_screen();
    if (read_key() == key_escape) {
        output_print("%s", erase_to_line_end);
        finish();
    }
    clear_window();
    display_files();
    finish();
}
