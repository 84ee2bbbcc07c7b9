// VELKORN on a Linux terminal: the host starts, then the program runs.
#include <clocale>

#include "machine/host/host.h"
#include "machine/host/speech.h"
#include "run/run.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    speech_start();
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
