// The ways out, at the bottom of the host: everything here works from a signal
// handler as well as from the program, and calls into no other concern but the
// sound's one flag and the children's groups.
#include "machine/host/system/ends.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "machine/host/sound/sound.h"
#include "machine/host/system/processes.h"
#include "machine/host/system/signals.h"

namespace {

volatile sig_atomic_t mode_kept = 0;
int mode_fd = -1;
termios found_mode;

constexpr size_t most_restore_bytes = 64;
volatile sig_atomic_t restore_length = 0;
int restore_fd = -1;
char restore_bytes[most_restore_bytes];

// A restore writer that waits for the terminal gives up after this long.
constexpr unsigned restore_writer_seconds = 60;

volatile sig_atomic_t lost_fd_1 = 0;
volatile sig_atomic_t lost_fd_2 = 0;
bool fd_1_spared = false;

bool is_lost(int fd)
{
    return (fd == 1 && lost_fd_1 != 0) || (fd == 2 && lost_fd_2 != 0);
}

// Writes what it can now; the rest, if the terminal is full, by a child that
// waits for it: the shell gets its prompt back at once, and the screen is put
// right as soon as the terminal reads again.
void write_restore_bytes()
{
    size_t length = static_cast<size_t>(restore_length);
    if (restore_fd < 0 || length == 0 || is_lost(restore_fd))
        return;
    const char* p = restore_bytes;
    while (length > 0) {
        ssize_t n = write(restore_fd, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        return;
    }
    if (length == 0)
        return;
    // _Fork runs no fork handlers, so it is safe here in a signal handler too.
    pid_t writer = _Fork();
    if (writer != 0)
        return;
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_DFL);
    alarm(restore_writer_seconds);
    int flags = fcntl(restore_fd, F_GETFL);
    if (flags >= 0)
        fcntl(restore_fd, F_SETFL, flags & ~O_NONBLOCK);
    while (length > 0) {
        ssize_t n = write(restore_fd, p, length);
        if (n <= 0)
            _exit(0);
        p += n;
        length -= static_cast<size_t>(n);
    }
    _exit(0);
}

void end_everything()
{
    // Once the end has begun, another signal must not begin it again.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    audio_silence_now();
    end_children();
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

void keep_found_mode(int fd, const termios& found)
{
    mode_fd = fd;
    found_mode = found;
    mode_kept = 1;
}

void keep_restore_bytes(int fd, const char* bytes)
{
    restore_length = 0;
    size_t length = std::strlen(bytes);
    if (length >= most_restore_bytes)
        length = most_restore_bytes - 1;
    std::memcpy(restore_bytes, bytes, length);
    restore_fd = fd;
    restore_length = static_cast<sig_atomic_t>(length);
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
    return is_lost(fd);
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
