#include "paragraph/paragraph.h"
#include "run/run.h"
#include "run/run_internal.h"
#include "run/texts.h"

namespace {

int32_t start_time;
int32_t held_at_start;

void start_timer()
{
    start_time = now_seconds();
    held_at_start = held_seconds();
}

// The timer counts in unsigned 16 bits: a clock set back reads as a long time.
// Time the user held the display for is no reading time.
bool time_is_up()
{
    uint16_t elapsed = static_cast<uint16_t>(now_seconds() - start_time - (held_seconds() - held_at_start));
    uint16_t limit = static_cast<uint16_t>(minutes_value() * 60);
    return elapsed > limit;
}

}  // namespace

void display_files()
{
    // The timer starts with the first file that opens, so a first file that has
    // gone missing since the start check still gets a running timer.
    bool timer_started = false;
    for (int position = first_file_position; position < arg_count; ++position) {
        text_file* file = open_text(args[position]);
        if (file == nullptr)
            continue;
        direct_print(file_header_text, args[position]);
        if (!timer_started) {
            start_timer();
            timer_started = true;
        }
        for (int b = read_byte(file); b >= 0; b = read_byte(file)) {
            byte current_byte = static_cast<byte>(b);
            error_print("%c", current_byte);
            if (current_byte == '\n')
                line_no = static_cast<int16_t>(line_no + 1);
            if (paragraph_mode && feed_detector(current_byte))
                paragraph_signal();
            if (current_byte == '\n' && time_is_up()) {
                time_up_pause();
                start_timer();
            }
        }
        close_text(file);
        if (paragraph_mode)
            end_of_file_reset();
    }
}
