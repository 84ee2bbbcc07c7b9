#include "machine/host/system/threads.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

std::thread* start_thread_taking_no_signals(std::function<void()> body)
{
    // A new thread starts with the signal mask of the one that made it.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread* thread = nullptr;
    try {
        thread = new std::thread(std::move(body));
    } catch (const std::system_error&) {
        thread = nullptr;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}
