/*
 * Holds the display until a key is pressed; with tone_on set, an announcement and the alarm come
 * first. At the prompt Escape ends the program, Ctrl-Z shows the line number and asks again, and
 * any other key returns to the caller.
 */
#include "run/run.h"
#include "run/run_internal.h"
#include "run/texts.h"

namespace {

void play_phrase(const melody_note (&phrase)[4])
{
    for (const melody_note& note : phrase) {
        beeper_on(static_cast<uint16_t>(note.hz));
        wait_ms(static_cast<uint16_t>(note.ms));
    }
    beeper_off();
    wait_ms(phrase_rest_ms);
}

// At most one key per test; a waiting key that is not the space is dropped.
bool space_was_pressed()
{
    // Testing key_waiting first keeps the melody from stopping in read_key when no key is there.
    return key_waiting() && read_key() == key_space;
}

}  // namespace

void alarm_until_space()
{
    for (;;) {
        // The key is tested only between phrases, so a space may take about 1500 ms to act: 250 +
        // 250 + 250 + 500, plus the 250 ms rest.
        play_phrase(rising_phrase);
        if (space_was_pressed())
            break;
        play_phrase(falling_phrase);
        if (space_was_pressed())
            break;
    }
    speaker_reset();
}

void show_line_number(int16_t n)
{
    output_print(line_number_text, n);
    wait_ms(700);
    output_print("%s", bell);
}

void time_up_pause()
{
    int16_t minutes = minutes_value();
    if (tone_on) {
        set_text_colour(colour_red);
        direct_print(time_up_announcement_text, minutes);
        set_text_colour(colour_white);
        run_settled_command(time_up_command);
        alarm_until_space();
    }
    for (;;) {
        set_text_colour(colour_yellow);
        direct_print(continue_prompt_text, minutes);
        set_text_colour(colour_white);
        int key = read_key();
        if (key == key_escape) {
            output_print("%s", erase_to_line_end);
            finish();
        }
        if (key != key_ctrl_z)
            break;
        show_line_number(line_no);
    }
    output_print("%s", erase_to_line_end);
}
