// VELKORN on a Linux terminal: the host starts, then the program runs.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/command_line/arguments.h"
#include "machine/host/command_line/help.h"
#include "machine/host/ends/program_end.h"
#include "machine/host/sound/sound_file.h"
#include "machine/host/system/descriptor_limit.h"
#include "machine/host/system/signals.h"
#include "machine/host/speech/speech_device.h"
#include "machine/host/text/standard_input_text.h"
#include "machine/host/text/text_encoding.h"
#include "machine/host/console.h"
#include "machine/host/voice/voice.h"
#include "machine/host/voice/voice_settings.h"
#include "run/run.h"

namespace {

// Descriptors 0 to 2 that the program was started without are opened on the
// null device, so that nothing it opens later (the speech device, the sound
// card, a text) becomes a console channel and receives the screen's bytes.
// Without a null device there is no safe place for them, and nowhere to say so.
void open_missing_standard_fds()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, as those below it are open.
        if (open("/dev/null", O_RDWR | O_NOCTTY) != fd)
            _exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    open_missing_standard_fds();
    set_program_end(finish);
    answer_version(argc, argv);
    // The terminal's encoding and its characters' widths are all the program
    // takes from the locale; the other categories are not loaded (each one a
    // file to read at every start), and numbers in settings read the same in
    // every locale.
    std::setlocale(LC_CTYPE, "");
    answer_help(argc, argv);
    sound_file_start();
    const char* voice = std::getenv(voice_variable);
    descriptor_limit_start(voice != nullptr && *voice != '\0');
    voice_start();
    arguments_start(argc, argv);
    standard_input_text_start(argc, argv);
    text_encoding_start();
    speech_device_start();
    signals_start();
    // No audio_start here: the beeper starts the audio when a tone first sounds,
    // and reading aloud (voice_start) before anything is shown.
    channels_start();

    int count;
    byte** arguments;
    argument_vector(count, arguments);
    run(count, arguments);
}
