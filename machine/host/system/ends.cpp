// The ways out. Every one restores the terminal and shuts the audio down.
#include <cstdlib>
#include <unistd.h>

#include "machine/common/text_file.h"
#include "machine/host/sound/sound.h"
#include "machine/host/system/ends.h"
#include "machine/host/terminal/channels.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/voice/voice.h"

void host_shutdown()
{
    terminal_restore();
    voice_shutdown();
    audio_shutdown();
}

void exit_program(int status)
{
    voice_wait_until_heard();
    flush_standard_output();
    close_all_text_files();
    host_shutdown();
    std::exit(status);
}
