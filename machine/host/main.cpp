// VELKORN on a Linux terminal: the host starts, then the program runs.
#include <clocale>

#include "machine/host/sound/sound.h"
#include "machine/host/system/arguments.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/speech_device.h"
#include "machine/host/terminal/channels.h"
#include "machine/host/voice/voice.h"
#include "run/run.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    voice_start();
    arguments_start(argc, argv);
    speech_device_start();
    signals_start();
    audio_start();
    channels_start();

    int count;
    byte** arguments;
    argument_vector(count, arguments);
    run(count, arguments);
}
