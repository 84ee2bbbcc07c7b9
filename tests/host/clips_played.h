// The tests' wait for the clips: the audio output writes an eventfd each time a
// clip has been handed to the device whole (or the clips were dropped), and the
// test sleeps on it until none is left, as the voice's own wait does.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>

#include <cstddef>

#include "machine/host/sound/sound.h"
#include "machine/host/system/monotonic.h"

// Returns once at most at_most clips are pending, or after timeout_ns (a clip
// that never ends must fail the test, not hang it); whether they were.
inline bool wait_for_clips(size_t at_most = 0, int64_t timeout_ns = 10'000'000'000)
{
    static int moved = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    audio_signal_clips_to(moved);
    int64_t give_up = monotonic_ns() + timeout_ns;
    while (audio_clips_pending() > at_most) {
        if (monotonic_ns() >= give_up)
            return false;
        pollfd ready{moved, POLLIN, 0};
        if (poll_until(&ready, 1, give_up) > 0) {
            eventfd_t ignored;
            eventfd_read(moved, &ignored);
        }
    }
    return true;
}
