// The ways out. Every one restores the terminal and shuts the audio down.
#include <cstdlib>
#include <unistd.h>

#include "machine/common/text_file.h"
#include "machine/host/host.h"

void host_shutdown()
{
    terminal_restore();
    audio_shutdown();
}

void exit_program(int status)
{
    flush_standard_output();
    close_all_text_files();
    host_shutdown();
    std::exit(status);
}
