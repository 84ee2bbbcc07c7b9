// The restore bytes go on a file description of their own, opened as they are
// kept: nothing the ends or the writer do changes the flags of the description
// the display writes on, nor of the shell's, and pointing standard error
// elsewhere for a moment (the sound's open) leaves them where they were.
#include "machine/host/ends/restore_bytes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/host/ends/ends.h"
#include "machine/host/ends/own_description.h"

namespace {

constexpr size_t most_restore_bytes = 64;
volatile sig_atomic_t restore_length = 0;
char restore_bytes[most_restore_bytes];
// The console channel (1 or 2) they are for, and their descriptor: a
// non-blocking description of their own, or, where the terminal cannot be
// opened again, a copy of the channel's, blocking or not as it was found.
int restore_channel = -1;
int restore_fd = -1;

// The writer last started and not yet reaped, or 0.
volatile sig_atomic_t restore_writer = 0;

// A writer that waits for the terminal gives up after this long.
constexpr unsigned restore_writer_seconds = 60;
// On a description that may block, the program leaves every byte to a writer;
// it waits this long for it, so that a terminal that reads has them before the
// shell's prompt.
constexpr int writer_moment_ms = 200;

// A copy of a blocking description: a write to it could wait, with every
// signal blocked.
bool description_blocks()
{
    int flags = fcntl(restore_fd, F_GETFL);
    return flags < 0 || (flags & O_NONBLOCK) == 0;
}

// What the terminal takes now without waiting: how many bytes, or -1 when it
// takes none ever (an error).
long write_now(const char* p, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(restore_fd, p + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN)
            return -1;
        break;
    }
    return static_cast<long>(done);
}

[[noreturn]] void be_restore_writer(const char* p, size_t length)
{
    // A session of its own: no stop, interrupt or hang-up of the terminal's
    // reaches it (a hang-up fails its write instead), nor a stop of the
    // program's group.
    setsid();
    // The signals as a fresh process has them, whatever the program had
    // blocked or caught when it forked: a kill ends it, and so does the
    // deadline's alarm, also in a write that blocks.
    struct sigaction fresh {};
    fresh.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number)
        if (number != SIGKILL && number != SIGSTOP)
            sigaction(number, &fresh, nullptr);
    // But for the hang-up that the program's end sends its group when the
    // program leads the terminal's session, which may have come before the
    // writer left: ignoring it drops it. A terminal that is really gone fails
    // the write.
    signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    alarm(restore_writer_seconds);
    while (length > 0) {
        ssize_t n = write(restore_fd, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd room{restore_fd, POLLOUT, 0};
            poll(&room, 1, -1);
            continue;
        }
        break;
    }
    _exit(0);
}

// Gives the writer a moment to finish, and reaps it if it did.
void wait_a_moment_for(pid_t writer)
{
    int ended = static_cast<int>(syscall(SYS_pidfd_open, writer, 0));
    if (ended >= 0) {
        pollfd end{ended, POLLIN, 0};
        poll(&end, 1, writer_moment_ms);
        close(ended);
    }
    if (waitpid(writer, nullptr, WNOHANG) == writer)
        restore_writer = 0;
}

}  // namespace

void keep_restore_bytes(int fd, const char* bytes)
{
    restore_length = 0;
    if (restore_fd >= 0)
        close(restore_fd);
    restore_fd = open_own_description(fd, O_CLOEXEC);
    if (restore_fd < 0)
        restore_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    restore_channel = fd;
    size_t length = std::strlen(bytes);
    if (length >= most_restore_bytes)
        length = most_restore_bytes - 1;
    std::memcpy(restore_bytes, bytes, length);
    restore_length = static_cast<sig_atomic_t>(length);
}

void write_restore_bytes()
{
    size_t length = static_cast<size_t>(restore_length);
    if (restore_fd < 0 || length == 0 || channel_is_lost(restore_channel))
        return;
    end_restore_writer();
    bool blocks = description_blocks();
    long done = blocks ? 0 : write_now(restore_bytes, length);
    if (done < 0 || static_cast<size_t>(done) == length)
        return;
    // _Fork runs no fork handlers, so it is safe here in a signal handler too.
    pid_t writer = _Fork();
    if (writer == 0)
        be_restore_writer(restore_bytes + done, length - static_cast<size_t>(done));
    if (writer < 0)
        return;
    restore_writer = writer;
    if (blocks)
        wait_a_moment_for(writer);
}

void end_restore_writer()
{
    pid_t writer = restore_writer;
    if (writer == 0)
        return;
    restore_writer = 0;
    kill(writer, SIGKILL);
    // Every signal is blocked where this runs (a handler, an end): the wait is
    // not interrupted, and a killed process ends at once.
    waitpid(writer, nullptr, 0);
}
