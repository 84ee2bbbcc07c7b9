// Writes from the host's worker threads (the voice's engine feeder, the lexicon's
// cache). A worker leaves the signals to the program's thread, so it waits on
// its descriptor alone, through the same poll_until the program's wait uses, and
// a channel that takes no more bytes is only reported: the worker's owner decides
// what that means.
#pragma once

#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <unistd.h>

#include "machine/host/system/monotonic.h"

// Writes all of data to fd, waiting while a pipe is full and going on after
// signals: whether every byte was written.
inline bool write_all_from_worker(int fd, const void* data, size_t length)
{
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = write(fd, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd room{fd, POLLOUT, 0};
            poll_until(&room, 1, no_deadline);
            if ((room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (room.revents & POLLOUT) == 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}
