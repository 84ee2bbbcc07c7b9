// The eventfds by which the host's threads wake one another (the voice's worker,
// the sound's render thread, the device's opening, the program's thread): one
// way to write one and one way to wait for one, both the workers' (worker_io.h
// and poll_until).
#pragma once

#include <sys/eventfd.h>

#include <algorithm>
#include <cstdint>

#include "machine/host/system/monotonic.h"
#include "machine/host/system/worker_io.h"

// Wakes whoever waits on the eventfd; none (-1) is nothing to do.
inline void wake_event(int fd)
{
    if (fd < 0)
        return;
    uint64_t one = 1;
    write_all_from_worker(fd, &one, sizeof one);
}

// Waits for the eventfd to be written (and takes what was written) or for the
// deadline; a signal may end it early, so the caller looks again at what it
// waits for. Without a descriptor (none could be spared), a look now and then
// stands in for the event.
inline void wait_for_event(int fd, int64_t deadline_ns)
{
    constexpr int64_t look_every_ns = 5'000'000;
    if (fd < 0) {
        poll_until(nullptr, 0, std::min(deadline_ns, monotonic_ns() + look_every_ns));
        return;
    }
    pollfd ready{fd, POLLIN, 0};
    if (poll_until(&ready, 1, deadline_ns) > 0) {
        eventfd_t ignored;
        eventfd_read(fd, &ignored);
    }
}
