// The one wait, and the reads and writes that go through it.
#include "machine/host/system/wait.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "machine/host/ends/ends.h"
#include "machine/host/ends/own_description.h"
#include "machine/host/system/signals.h"

namespace {

// The descriptors poll looks at besides the signals' wake pipe.
constexpr int most_fds = 4;
// How often a program continued in the background looks whether it is in the
// foreground again.
constexpr int64_t foreground_look_ns = 250'000'000;

}  // namespace

woke wait_for(pollfd* fds, int count, int64_t deadline_ns)
{
    pollfd all[most_fds + 1];
    for (;;) {
        if (ending_signal != 0)
            end_for_signal();
        if (take_wake_request())
            return woke::signal;
        for (int i = 0; i < count; ++i) {
            all[i] = fds[i];
            all[i].revents = 0;
        }
        all[count] = {signal_wake_fd, POLLIN, 0};
        int64_t until = deadline_ns;
        bool looking = awaiting_foreground();
        if (looking && (until == no_deadline || until - monotonic_ns() > foreground_look_ns))
            until = monotonic_ns() + foreground_look_ns;
        int ready = poll_until(all, count + 1, until);
        if (ready < 0) {
            // EINTR: a signal; its flag is looked at on the next turn.
            continue;
        }
        if ((all[count].revents & POLLIN) != 0)
            drain_signal_wakes();
        bool any = false;
        for (int i = 0; i < count; ++i) {
            fds[i].revents = all[i].revents;
            any = any || all[i].revents != 0;
        }
        if (any)
            return woke::ready;
        if (deadline_ns != no_deadline && monotonic_ns() >= deadline_ns)
            return woke::deadline;
        if (looking && ready == 0)
            return woke::signal;
    }
}

void make_writes_waitable(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return;
    bool may_block = S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && isatty(fd) == 1);
    if (!may_block)
        return;
    // O_NONBLOCK on a description of the program's own changes nothing for the
    // shell, which shares the first one.
    int own = open_own_description(fd, 0);
    // Where it cannot be opened again (a socket), writes block as they are; one
    // that came non-blocking stays so, and EAGAIN then only waits. A signal
    // interrupts a blocking write, and the wait then acts on it.
    if (own < 0)
        return;
    if (own != fd) {
        dup2(own, fd);
        close(own);
    }
}

namespace {

// What the first write did not finish (n is what it gave): the rest of a
// partial write, a full channel, a signal, an error. watch: a device's write
// (write_all_watching), else a console channel's. Whether every byte went.
[[gnu::noinline]] bool write_remaining(int fd, const char* p, size_t length, ssize_t n, const write_watch* watch)
{
    bool all = true;
    for (;;) {
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
        }
        if (length == 0)
            break;
        int error = n < 0 ? errno : EAGAIN;
        // No write error is worth trying again for: a console channel is gone
        // (and the run with it, unless the channel can be spared), a device's
        // bytes are dropped.
        if (error != EAGAIN && error != EINTR) {
            all = false;
            break;
        }
        // Part of the bytes or none: the channel is full, or a signal came
        // (which, on a blocking description, is what ends a write early). The
        // wait acts on an ending signal and returns once there is room.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {watch != nullptr ? watch->fd : -1, POLLIN, 0}};
        woke why = wait_for(fds, watch != nullptr ? 2 : 1, no_deadline);
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (fds[0].revents & POLLOUT) == 0) {
            all = false;
            break;
        }
        if (watch != nullptr)
            watch->heard(why);
        n = syscall(SYS_write, fd, p, length);
    }
    if (!all && watch == nullptr)
        channel_lost(fd);
    if (ending_signal != 0)
        end_for_signal();
    return all;
}

}  // namespace

void write_all(int fd, const void* data, size_t length)
{
    if (channel_is_lost(fd))
        return;
    // Each byte shown is one write, nearly always taken whole at once: that case
    // is kept to the system call and two tests. The system call itself: in a
    // process with threads the libc wrapper makes every write a cancellation
    // point, which costs a tenth of the time of a one-byte write.
    ssize_t n = 0;
    if (length > 0) {
        n = syscall(SYS_write, fd, data, length);
        if (n == static_cast<ssize_t>(length) && ending_signal == 0)
            return;
    }
    write_remaining(fd, static_cast<const char*>(data), length, n, nullptr);
}

bool write_all_watching(int fd, const void* data, size_t length, const write_watch& watch)
{
    ssize_t n = length > 0 ? syscall(SYS_write, fd, data, length) : 0;
    if (n == static_cast<ssize_t>(length) && ending_signal == 0)
        return true;
    return write_remaining(fd, static_cast<const char*>(data), length, n, &watch);
}

long read_some(int fd, void* data, size_t length)
{
    for (;;) {
        ssize_t n = read(fd, data, length);
        if (n >= 0)
            return n;
        if (errno != EAGAIN && errno != EINTR)
            return -1;
        // Nothing yet (a FIFO or a device, opened non-blocking so that its reads
        // wait here), or a signal, which the wait acts on.
        pollfd there{fd, POLLIN, 0};
        wait_for(&there, 1, no_deadline);
    }
}
