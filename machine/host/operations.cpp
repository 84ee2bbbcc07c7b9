// The machine operations that more than one concern serves. The voice reads
// what the console shows, so before the program waits, sounds the beeper, runs a
// command or ends, the voice first says what has been shown, and a key read
// waits for the key while it does: this is the one place that asks it to.
#include "machine/common/text_file.h"
#include "machine/host/console.h"
#include "machine/host/keyboard/keyboard.h"
#include "machine/host/sound/sound.h"
#include "machine/host/sound/sound_file.h"
#include "machine/host/system/clock.h"
#include "machine/host/processes/command.h"
#include "machine/host/ends/ends.h"
#include "machine/host/speech/speech_device.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/view.h"
#include "machine/host/text/files.h"
#include "machine/host/voice/voice.h"
#include "machine/machine.h"

namespace {

constexpr int printer_bios = 0x1A;
constexpr int print_byte = 0x11;
// AH after the call: the printer took the byte.
constexpr uint16_t printed = 0x0100;

}  // namespace

void wait_ms(uint16_t ms)
{
    if (ms == 0)
        return;
    voice_wait_until_heard();
    // Before the deadline is set: a tone's first wait may have to open the device.
    beeper_sound_held_tone();
    int64_t deadline = next_deadline(ms);
    beeper_waiting_until(deadline);
    while (wait_until(deadline) == woke::signal)
        view_after_continue_or_resize();
}

void beeper_on(uint16_t hz)
{
    voice_wait_until_heard();
    beeper_at(true, hz, program_time_ns());
}

void beeper_off()
{
    beeper_at(false, 0, program_time_ns());
}

int32_t held_seconds()
{
    return static_cast<int32_t>(voice_held_ns() / 1'000'000'000);
}

int read_key()
{
    if (voice_on)
        return voice_read_key();
    return keyboard_read_key();
}

bool key_waiting()
{
    voice_wait_until_heard();
    return keyboard_key_waiting();
}

int run_command(const char* line)
{
    voice_wait_until_heard();
    if (!command_can_run(line))
        return -1;
    flush_standard_output();
    return run_command_line(line);
}

byte port_in(uint16_t)
{
    return 0x00;
}

void port_out(uint16_t, byte) {}

// The printer BIOS's output of one byte (interrupt 1Ah, AH = 11h) reaches the
// speech device; the voice hears its frames as cues.
uint16_t interrupt_call(int number, uint16_t ax)
{
    if (number != printer_bios || ax >> 8 != print_byte)
        return ax;
    byte b = static_cast<byte>(ax & 0xFF);
    if (voice_on)
        voice_hear_device_byte(b);
    speech_device_write(b);
    return static_cast<uint16_t>(printed | b);
}

void exit_program(int status)
{
    voice_wait_until_heard();
    flush_standard_output();
    close_all_text_files();
    voice_shutdown();
    text_files_notice();
    audio_shutdown();
    sound_file_end();
    // The process ends without running the destructors of static objects: no
    // thread is left to use them, and nothing of the program's needs them.
    end_now(status);
}
