/*
 * Turns a paragraph signal into send_speech_command calls: speed, mode and then a text built from
 * a head and repeated units for voice, otherwise one plain command sent plain_command_count times.
 */
#include <string>

#include "paragraph/paragraph.h"
#include "paragraph/texts.h"

void send_paragraph_commands(bool voice)
{
    if (voice) {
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
