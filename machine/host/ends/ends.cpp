// The ways out, at the bottom of the host: everything here works from a signal
// handler as well as from the program, and calls into no other concern but the
// sound's one flag and the children's groups.
#include "machine/host/ends/ends.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "machine/host/sound/sound.h"
#include "machine/host/processes/processes.h"
#include "machine/host/ends/restore_bytes.h"
#include "machine/host/system/signals.h"

namespace {

volatile sig_atomic_t taken_terminal_fd = -1;
volatile sig_atomic_t mode_kept = 0;
int mode_fd = -1;
termios found_mode;

volatile sig_atomic_t lost_fd_1 = 0;
volatile sig_atomic_t lost_fd_2 = 0;
bool fd_1_spared = false;

// The end of a session hangs up its controlling terminal where that is a
// console or a serial line: everyone who has it open would lose it, the
// restore writer too. Let go of first, the terminal stays as it was before the
// program took it. Letting go sends SIGHUP to the program's group: ignored, so
// that no other thread begins the end again.
void let_go_of_terminal()
{
    if (taken_terminal_fd < 0)
        return;
    signal(SIGHUP, SIG_IGN);
    ioctl(taken_terminal_fd, TIOCNOTTY);
    taken_terminal_fd = -1;
}

void end_everything()
{
    // Once the end has begun, another signal must not begin it again.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    audio_silence_now();
    end_children();
    let_go_of_terminal();
    restore_terminal_now();
}

[[noreturn]] void die_of(int number)
{
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);
}

}  // namespace

void keep_controlling_terminal_taken(int fd)
{
    taken_terminal_fd = fd;
}

void keep_found_mode(int fd, const termios& found)
{
    mode_fd = fd;
    found_mode = found;
    mode_kept = 1;
}

void restore_terminal_now()
{
    int saved = errno;
    if (mode_kept != 0)
        tcsetattr(mode_fd, TCSANOW, &found_mode);
    write_restore_bytes();
    errno = saved;
}

void channel_lost(int fd)
{
    if (fd == 1)
        lost_fd_1 = 1;
    if (fd == 2)
        lost_fd_2 = 1;
    if (fd == 1 && fd_1_spared)
        return;
    end_now(1);
}

bool channel_is_lost(int fd)
{
    return (fd == 1 && lost_fd_1 != 0) || (fd == 2 && lost_fd_2 != 0);
}

void output_can_be_spared()
{
    fd_1_spared = true;
}

void end_for_signal()
{
    int number = ending_signal;
    end_everything();
    die_of(number != 0 ? number : SIGTERM);
}

void end_from_handler(int number)
{
    end_everything();
    die_of(number);
}

void end_now(int status)
{
    end_everything();
    _exit(status);
}
