// VELKORN on a Linux terminal: the host starts, then the program runs.
#include <clocale>
#include <csignal>

#include "machine/host/host.h"
#include "run/run.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    arguments_start(argc, argv);
    speech_device_start();
    signals_start();
    // The audio thread is born with every signal blocked, so each signal reaches
    // this thread and interrupts its waits.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    audio_start();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    channels_start();

    int count;
    byte** arguments;
    argument_vector(count, arguments);
    run(count, arguments);
}
