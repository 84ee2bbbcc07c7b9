// The clock and the waits. A wait sleeps until an absolute deadline, and each
// deadline follows on from the one before, so a melody of short waits keeps its
// time however long the work between its notes takes.
#include <cerrno>
#include <ctime>

#include "machine/host/sound/sound.h"
#include "machine/host/system/signals.h"
#include "machine/host/terminal/channels.h"
#include "machine/host/voice/voice.h"
#include "machine/host/terminal/view.h"

namespace {

// A wait that starts this long after the last deadline counts from now: the
// program was doing something else, not playing on.
constexpr long long chain_gap_ns = 100'000'000;

timespec last_deadline{};
bool chained = false;

long long nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec from_nanoseconds(long long ns)
{
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

int32_t now_seconds()
{
    return static_cast<int32_t>(time(nullptr));
}

void wait_ms(uint16_t ms)
{
    if (ms == 0)
        return;
    voice_wait_until_heard();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long base = nanoseconds(now);
    if (chained && base - nanoseconds(last_deadline) <= chain_gap_ns)
        base = nanoseconds(last_deadline);
    last_deadline = from_nanoseconds(base + static_cast<long long>(ms) * 1'000'000);
    chained = true;
    for (;;) {
        int failed = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &last_deadline, nullptr);
        if (failed != 0 && failed != EINTR) {
            // A clock shifter (libfaketime, in the time-up tests) refuses absolute
            // sleeps: sleep what is left of the wait instead.
            clock_gettime(CLOCK_MONOTONIC, &now);
            long long left = nanoseconds(last_deadline) - nanoseconds(now);
            if (left <= 0)
                return;
            timespec span = from_nanoseconds(left);
            failed = clock_nanosleep(CLOCK_MONOTONIC, 0, &span, nullptr);
        }
        if (failed == 0)
            return;
        check_signals();
        view_after_continue();
    }
}
