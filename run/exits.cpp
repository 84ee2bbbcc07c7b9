#include "run/run.h"
#include "run/texts.h"

void show_banner()
{
    direct_print("%s", banner_text);
}

void speaker_reset()
{
    beeper_on(reset_pitch_hz);
    beeper_off();
}

void error_beep()
{
    for (int i = 0; i < error_beep_pairs; ++i) {
        beeper_on(error_beep_low_hz);
        wait_ms(error_beep_step_ms);
        beeper_on(error_beep_high_hz);
        wait_ms(error_beep_step_ms);
    }
    speaker_reset();
}

void fail(const char* message, const char* second_message)
{
    show_banner();
    error_beep();
    error_print("%s", message);
    if (second_message != nullptr)
        error_print("%s", second_message);
    finish();
}

void finish()
{
    speaker_reset();
    // Whatever state a shown file left them in, the reader gets the cursor and
    // the function-key line back.
    error_print("%s", restore_console);
    exit_program(1);
}
