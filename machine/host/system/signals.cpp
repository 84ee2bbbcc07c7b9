// Signals. The ending ones (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, and every other
// whose default would end the program: SIGUSR1, SIGALRM, SIGXCPU, the real-time
// ones...) only set a flag and
// wake the one wait; the program ends there, wherever it is blocked, with the
// terminal restored, and dies of the same signal so its parent sees why. A
// crash, or a second ending signal, takes the async-signal-safe way out from the
// handler itself.
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/ends/ends.h"
#include "machine/host/ends/restore_bytes.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/worker_io.h"

int signal_wake_fd = -1;
volatile sig_atomic_t ending_signal = 0;

namespace {

volatile sig_atomic_t wake_wanted = 0;
volatile sig_atomic_t repaint_wanted = 0;
volatile sig_atomic_t resize_wanted = 0;
volatile sig_atomic_t foreground_awaited = 0;
int wake_write_fd = -1;

void wake()
{
    int saved = errno;
    // A full pipe wakes the wait as well as one more byte would.
    unsigned char b = 0;
    int error = 0;
    write_what_is_taken(wake_write_fd, &b, 1, error);
    errno = saved;
}

void on_ending_signal(int number)
{
    // A second one: the program is not getting there.
    if (ending_signal != 0)
        end_from_handler(ending_signal);
    ending_signal = number;
    wake();
}

[[maybe_unused]] void on_crash(int number)
{
    end_from_handler(number);
}

// A stop asked for from outside (kill -TSTP; Ctrl-Z is a key): the terminal is
// handed back as it was found while the program is stopped.
void on_stop(int)
{
    int saved = errno;
    restore_terminal_now();
    raise(SIGSTOP);
    errno = saved;
}

// Continued after a stop of any kind: the terminal's mode and screen are put
// back by the terminal's side once the program is in the foreground again.
void on_continue(int)
{
    int saved = errno;
    end_restore_writer();
    errno = saved;
    repaint_wanted = 1;
    wake_wanted = 1;
    wake();
}

void on_resize(int)
{
    resize_wanted = 1;
    wake_wanted = 1;
    wake();
}

void handle(int number, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

bool take(volatile sig_atomic_t& flag)
{
    if (flag == 0)
        return false;
    flag = 0;
    return true;
}

}  // namespace

void signals_start()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        signal_wake_fd = fds[0];
        wake_write_fd = fds[1];
    }
    // No SA_RESTART: a blocking call returns with EINTR and the program looks at
    // the flag at once.
    // Any signal whose default would end the program ends it this way, so that
    // none leaves the terminal in the run's mode.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                       SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT})
        handle(number, on_ending_signal, 0);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        handle(number, on_ending_signal, 0);
#ifndef VELKORN_SANITIZE
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
        handle(number, on_crash, SA_RESETHAND | SA_NODEFER);
#endif
    handle(SIGTSTP, on_stop, SA_RESTART);
    handle(SIGCONT, on_continue, SA_RESTART);
    handle(SIGWINCH, on_resize, SA_RESTART);
    // A closed pipe is a write error, which ends the run where it is seen.
    signal(SIGPIPE, SIG_IGN);
}

void drain_signal_wakes()
{
    unsigned char sink[64];
    while (read(signal_wake_fd, sink, sizeof sink) > 0) {
    }
}

bool take_wake_request()
{
    return take(wake_wanted);
}

bool take_repaint_request()
{
    foreground_awaited = 0;
    return take(repaint_wanted);
}

void keep_repaint_request()
{
    repaint_wanted = 1;
    foreground_awaited = 1;
}

bool awaiting_foreground()
{
    return foreground_awaited != 0;
}

bool take_resize_request()
{
    return take(resize_wanted);
}
