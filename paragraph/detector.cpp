#include <string>

#include "paragraph/paragraph.h"
#include "paragraph/texts.h"
#include "run/run.h"
#include "run/run_internal.h"

int32_t pattern_pos;
bool hold_after_match;

void reset_paragraph_state()
{
    pattern_pos = 0;
    hold_after_match = false;
    speech_port = port_unprobed;
}

void end_of_file_reset()
{
    pattern_pos = 0;
    hold_after_match = false;
}

void feed_detector(byte b)
{
    if (hold_after_match) {
        if (b == '\n' || b == pattern[0])
            return;
        hold_after_match = false;
    }
    // A caret of the text never takes part, whatever byte of a character it is:
    // in the pattern it stands for a line end.
    if (b == '^')
        return;
    byte c = b == '\n' ? '^' : b;
    // On a mismatch step back one position at a time, retrying the same byte.
    for (;;) {
        if (pattern[pattern_pos] == c) {
            ++pattern_pos;
            if (pattern_pos == pattern_length) {
                paragraph_signal();
                if (single_byte_pattern)
                    hold_after_match = true;
                pattern_pos = 0;
            }
            return;
        }
        if (pattern_pos == 0)
            return;
        --pattern_pos;
    }
}

void paragraph_signal()
{
    run_command(paragraph_command);
    for (int i = 0; i < paragraph_settle_waits; ++i)
        wait_ms(paragraph_settle_wait_ms);
    output_print("%s", paragraph_blank_and_back);
    if (voice_commands) {
        send_speech_command(voice_speed_command);
        send_speech_command(voice_mode_command);
        std::string text = voice_text_head;
        for (int i = 0; i < voice_text_units; ++i)
            text += voice_text_unit;
        send_speech_command(text.c_str());
    } else {
        for (int i = 0; i < plain_command_count; ++i)
            send_speech_command(plain_command);
    }
}
