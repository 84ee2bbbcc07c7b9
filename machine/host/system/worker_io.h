// Writes that leave the signals to the program's thread: those of the host's
// worker threads (the voice's engine feeder, the lexicon's cache), and those of
// the ends, which run in signal handlers and in the restore writer. None may
// use the program's wait, which acts on an ending signal: each waits on its
// descriptor alone, through the same poll_until the program's wait uses. A
// channel that takes no more bytes is only reported: the caller decides what
// that means. Async-signal-safe, and inline, so the sound and the voice need
// no object of the system.
#pragma once

#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <unistd.h>

#include "machine/host/system/monotonic.h"

// Writes what fd takes now, without a wait of its own (a blocking description
// blocks as it does): how many bytes, and in error why it stopped short (EAGAIN:
// full for now, EINTR: a signal, EIO for a write that took nothing) or 0 when it
// wrote all.
inline size_t write_what_is_taken(int fd, const void* data, size_t length, int& error)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    error = 0;
    while (done < length) {
        ssize_t n = write(fd, p + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A write that takes nothing and says no more is as good as an error:
        // looking again would only spin.
        error = n < 0 ? errno : EIO;
        break;
    }
    return done;
}

// Writes all of data to fd, waiting while a pipe is full and going on after
// signals: whether every byte was written.
inline bool write_all_from_worker(int fd, const void* data, size_t length)
{
    const char* p = static_cast<const char*>(data);
    for (;;) {
        int error = 0;
        size_t done = write_what_is_taken(fd, p, length, error);
        p += done;
        length -= done;
        if (length == 0)
            return true;
        if (error == EINTR)
            continue;
        if (error != EAGAIN)
            return false;
        pollfd room{fd, POLLOUT, 0};
        poll_until(&room, 1, no_deadline);
        if ((room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (room.revents & POLLOUT) == 0)
            return false;
    }
}
