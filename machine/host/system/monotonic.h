// CLOCK_MONOTONIC in nanoseconds: the time base of every deadline, every beeper
// event and the render thread. Inline, so the sound needs no object of the system.
#pragma once

#include <cstdint>
#include <ctime>

inline int64_t monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
