// Signals. The ending ones (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT) only set a flag
// and wake the program's waits; the program then ends where it stands, with the
// terminal restored, and dies of the same signal so its parent sees why. A
// crash, or an ending signal the program does not act on within a second (a wait
// it cannot see, such as a read from a FIFO), takes the async-signal-safe path:
// the terminal is restored from the handler itself.
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/sound/sound.h"
#include "machine/host/system/ends.h"
#include "machine/host/system/signals.h"
#include "machine/host/terminal/channels.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/voice/voice.h"

int signal_wake_fd = -1;
volatile sig_atomic_t ending_signal = 0;

namespace {

volatile sig_atomic_t repaint_wanted = 0;
volatile sig_atomic_t resize_wanted = 0;
int wake_write_fd = -1;

// Seconds an ending signal may wait for the program to act on it.
constexpr unsigned ending_grace_seconds = 1;

// A sanitizer build leaves crashes to the sanitizer, whose report says where.
#ifdef VELKORN_SANITIZE
constexpr bool sanitizer_reports_crashes = true;
#else
constexpr bool sanitizer_reports_crashes = false;
#endif

void wake()
{
    int saved = errno;
    byte b = 0;
    ssize_t ignored = write(wake_write_fd, &b, 1);
    (void)ignored;
    errno = saved;
}

[[noreturn]] void die_of(int number)
{
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);
}

void on_ending_signal(int number)
{
    if (ending_signal != 0) {
        // A second one: the program is not getting there.
        terminal_restore();
        audio_silence_now();
        voice_kill_engine();
        die_of(ending_signal);
    }
    ending_signal = number;
    wake();
    alarm(ending_grace_seconds);
}

void on_grace_over(int)
{
    terminal_restore();
    audio_silence_now();
    voice_kill_engine();
    die_of(ending_signal != 0 ? ending_signal : SIGTERM);
}

void on_crash(int number)
{
    terminal_restore();
    audio_silence_now();
    voice_kill_engine();
    die_of(number);
}

// A stop asked for from outside (kill -TSTP; Ctrl-Z is a key): the terminal is
// handed back as it was found while the program is stopped.
void on_stop(int)
{
    int saved = errno;
    terminal_restore();
    raise(SIGSTOP);
    terminal_mode_resume();
    repaint_wanted = 1;
    wake();
    errno = saved;
}

// Continued after a stop of any kind: the run's mode again, and the screen
// drawn again (the shell wrote on it meanwhile).
void on_continue(int)
{
    int saved = errno;
    terminal_mode_resume();
    repaint_wanted = 1;
    wake();
    errno = saved;
}

// The terminal changed its size: the screen is drawn again at the new size.
void on_resize(int)
{
    resize_wanted = 1;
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
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        handle(number, on_ending_signal, 0);
    handle(SIGALRM, on_grace_over, 0);
    if (!sanitizer_reports_crashes)
        for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
            handle(number, on_crash, SA_RESETHAND | SA_NODEFER);
    handle(SIGTSTP, on_stop, SA_RESTART);
    handle(SIGCONT, on_continue, SA_RESTART);
    handle(SIGWINCH, on_resize, SA_RESTART);
    // Write errors on the console channels are not reported, a closed pipe included.
    signal(SIGPIPE, SIG_IGN);
}

void end_for_signal()
{
    int number = ending_signal;
    if (number == 0)
        return;
    alarm(0);
    host_shutdown();
    die_of(number);
}

void drain_signal_wakes()
{
    byte sink[64];
    while (read(signal_wake_fd, sink, sizeof sink) > 0) {
    }
}

bool take_repaint_request()
{
    if (repaint_wanted == 0)
        return false;
    repaint_wanted = 0;
    return true;
}

bool take_resize_request()
{
    if (resize_wanted == 0)
        return false;
    resize_wanted = 0;
    return true;
}
