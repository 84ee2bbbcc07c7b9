// The host's time and its one blocking call. CLOCK_MONOTONIC in nanoseconds is
// the time base of every deadline, every beeper event and the render thread;
// poll_until is the only place the host blocks, used by the program's own wait
// (wait.h, which adds the signals), by the worker threads (the sound's render
// thread, the voice's engine reader), which leave the signals to the program's
// thread, and by the ends, which run in signal handlers and in the restore
// writer. Async-signal-safe, and inline, so the sound and the voice need no
// object of the system.
#pragma once

#include <cstdint>
#include <ctime>
#include <poll.h>

inline int64_t monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline constexpr int64_t no_deadline = INT64_MAX;

// Blocks until one of the count descriptors is ready or the deadline passes
// (no_deadline: for ever); a signal may end it early. What poll gives: the
// number of descriptors ready, 0 at the deadline, -1 with errno.
inline int poll_until(pollfd* fds, int count, int64_t deadline_ns)
{
    timespec span{};
    if (deadline_ns != no_deadline) {
        int64_t left = deadline_ns - monotonic_ns();
        if (left < 0)
            left = 0;
        span = timespec{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    }
    return ppoll(fds, static_cast<nfds_t>(count), deadline_ns == no_deadline ? nullptr : &span, nullptr);
}
