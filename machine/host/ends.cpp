// The ways out. Every one restores the terminal and shuts the audio down.
#include <cstdlib>
#include <unistd.h>

#include "machine/common/text_file.h"
#include "machine/host/host.h"
#include "machine/host/speech.h"

void host_shutdown()
{
    terminal_restore();
    speech_shutdown();
    audio_shutdown();
}

void exit_program(int status)
{
    speech_wait_for_voice();
    flush_standard_output();
    close_all_text_files();
    host_shutdown();
    std::exit(status);
}
