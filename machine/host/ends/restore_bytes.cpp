// The restore bytes go on a file description of their own, opened as they are
// kept: nothing the ends or the writer do changes the flags of the description
// the display writes on, nor of the shell's, and pointing standard error
// elsewhere for a moment (the sound's open) leaves them where they were.
#include "machine/host/ends/restore_bytes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/ends/ends.h"
#include "machine/host/ends/own_description.h"
#include "machine/host/processes/processes.h"
#include "machine/host/system/monotonic.h"
#include "machine/host/system/worker_io.h"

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
constexpr int64_t writer_moment_ns = 200'000'000;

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
    int error = 0;
    size_t done = write_what_is_taken(restore_fd, p, length, error);
    if (error != 0 && error != EAGAIN)
        return -1;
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
    // A process of its own with no handlers, waiting on the terminal alone:
    // the workers' write, not the program's.
    write_all_from_worker(restore_fd, p, length);
    _exit(0);
}

// Gives the writer a moment to finish, and reaps it if it did. Not the
// program's wait: this is the end itself, or a handler.
void wait_a_moment_for(pid_t writer)
{
    int status = 0;
    if (child_ended_by(writer, status, monotonic_ns() + writer_moment_ns, false)) {
        child_reaped(writer);
        restore_writer = 0;
    }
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
    pid_t writer = fork_child();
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
    end_child(writer);
}
