// Virtual time, the calendar clock, the beeper and the actions tests hang on events.
#include <utility>

#include "machine/sim/sim_state.h"

namespace {

constexpr uint64_t default_time_limit_ms = 48ull * 60 * 60 * 1000;
constexpr int32_t start_seconds = 10 * 60 * 60;  // 10 o'clock on the first day

uint64_t now_ms;
// The calendar reading at virtual time 0. now_seconds adds the whole seconds gone by: after
// sim_reset and 90,500 ms it gives 36,000 + 90 = 36,090.
int32_t base_seconds;
uint64_t held_ms;  // sim_hold_for, in all
uint32_t error_byte_cost_ms;
uint64_t time_limit_ms;
std::vector<sim_sound> sounds;

struct waiting_action {
    sim_count count;
    long nth;
    std::function<void()> action;
};
std::vector<waiting_action> actions;
// Indexed by sim_count, so a new kind of event needs a further element here.
long counts[3];

}  // namespace

void sim_reset_clock()
{
    now_ms = 0;
    held_ms = 0;
    base_seconds = start_seconds;
    error_byte_cost_ms = 0;
    time_limit_ms = default_time_limit_ms;
    sounds.clear();
    actions.clear();
    for (long& c : counts)
        c = 0;
}

void sim_advance(uint64_t ms)
{
    now_ms += ms;
    // Reaching the limit exactly is still allowed. Past it sim_fail throws, so no caller goes on
    // after the call.
    if (now_ms > time_limit_ms)
        sim_fail("the run went past the virtual time limit of " + std::to_string(time_limit_ms) + " ms");
}

void sim_count_event(sim_count count)
{
    long n = ++counts[count];
    // The size is read again on each turn, so an action added by another for this same n still
    // runs in this pass; one added for a count already passed never runs.
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].count == count && actions[i].nth == n) {
            // The action may add further actions: take it out before it runs.
            std::function<void()> action = std::move(actions[i].action);
            actions.erase(actions.begin() + static_cast<long>(i));
            --i;
            action();
        }
    }
}

uint64_t sim_now_ms()
{
    return now_ms;
}

void sim_set_now_seconds(int32_t seconds)
{
    // Takes off what now_seconds will add back: at 90,500 ms, setting 100 stores 10. The result
    // may be negative.
    base_seconds = seconds - static_cast<int32_t>(now_ms / 1000);
}

void sim_shift_clock(int32_t seconds)
{
    base_seconds += seconds;
}

void sim_hold_for(uint64_t ms)
{
    // When this passes the time limit it throws, and held_ms does not count the hold.
    sim_advance(ms);
    held_ms += ms;
}

void sim_set_error_byte_cost_ms(uint32_t ms)
{
    error_byte_cost_ms = ms;
}

uint32_t sim_error_byte_cost_ms()
{
    return error_byte_cost_ms;
}

void sim_set_time_limit_ms(uint64_t ms)
{
    time_limit_ms = ms;
}

void sim_when(sim_count count, long nth, std::function<void()> action)
{
    actions.push_back(waiting_action{count, nth, std::move(action)});
}

const std::vector<sim_sound>& sim_sounds()
{
    return sounds;
}

void view_bell()
{
    sounds.push_back(sim_sound{now_ms, sim_bell, 0});
}

void beeper_on(uint16_t hz)
{
    sounds.push_back(sim_sound{now_ms, sim_beeper_on, hz});
}

void beeper_off()
{
    sounds.push_back(sim_sound{now_ms, sim_beeper_off, 0});
}

void wait_ms(uint16_t ms)
{
    if (ms != 0)
        sim_advance(ms);
}

int32_t now_seconds()
{
    // Added as unsigned, because a signed sum past the int32_t range would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(base_seconds) + static_cast<uint32_t>(now_ms / 1000));
}

int32_t held_seconds()
{
    // Cut to whole seconds only in the total: two holds of 600 ms give 1.
    return static_cast<int32_t>(held_ms / 1000);
}
