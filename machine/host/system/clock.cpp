// The clock and the program's timeline. A wait ends at an absolute deadline, and
// each deadline follows on from the one before, so a melody of short waits keeps
// its time however long the work between its notes takes; the beeper's events are
// placed at those deadlines, so a late wake-up never lengthens a tone.
#include "machine/host/system/clock.h"

#include <ctime>

#include "machine/host/sound/sound.h"
#include "machine/host/system/wait.h"
#include "machine/machine.h"

namespace {

// A wait that starts this long after the last deadline counts from now: the
// program was doing something else, not playing on.
constexpr int64_t chain_gap_ns = 100'000'000;
// While the program is no later than this after its last deadline, it keeps up:
// the moment is the deadline's. Within what the sound allows a late call.
constexpr int64_t keeping_up_ns = longest_late_wake_ns - 1'000'000;

int64_t last_deadline = 0;
bool chained = false;

}  // namespace

int32_t now_seconds()
{
    return static_cast<int32_t>(time(nullptr));
}

int64_t next_deadline(uint16_t ms)
{
    int64_t base = monotonic_ns();
    if (chained && base - last_deadline <= chain_gap_ns)
        base = last_deadline;
    last_deadline = base + int64_t{ms} * 1'000'000;
    chained = true;
    return last_deadline;
}

int64_t program_time_ns()
{
    int64_t now = monotonic_ns();
    if (chained && now >= last_deadline && now - last_deadline <= keeping_up_ns)
        return last_deadline;
    return now;
}
