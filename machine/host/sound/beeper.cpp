// The host's beeper: each event is queued for the render thread with the moment
// it stands for on the program's own timeline, and sounded at that moment plus a
// small fixed delay. So a tone lasts exactly as long as the program's waits
// between its calls say, however late a wait woke or the render thread runs.
//
// The audio output is started by the first tone. An on asked for while it is not
// running is held back until it is known to be a tone and not a reset (an off
// within a reset's length), so that the reset every run ends with opens no device.
#include <optional>

#include "machine/host/sound/audio.h"
#include "machine/host/sound/sound.h"

namespace {

// The held on. The program's thread alone, as every beeper call.
std::optional<beeper_event> held_on;
// Whether the last call was an on: a wait then ends a tone (or changes its
// pitch) with its next call, and how long the tone lasts depends on that call.
bool tone_on = false;

bool audio_running()
{
    audio_queues& q = audio_shared();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.running;
}

// The held on is a tone: the audio output starts, and the tone sounds from its
// own moment, moved on by the time the start took (which held the program up as
// long). Gives that time, for the moments of the events that follow.
int64_t sound_held_on()
{
    if (!held_on)
        return 0;
    beeper_event on = *held_on;
    held_on.reset();
    int64_t before = monotonic_ns();
    if (!audio_start_for_sound())
        return 0;
    int64_t start_took = monotonic_ns() - before;
    on.at_ns += start_took;
    audio_queues& q = audio_shared();
    {
        // Straight into the queue, moment kept: the render thread has not yet
        // rendered anything it could fall into.
        std::lock_guard<std::mutex> hold(q.lock);
        if (!q.running)
            return start_took;
        q.events.push_back(on);
    }
    wake_render(q);
    return start_took;
}

}  // namespace

void beeper_at(bool on, uint16_t hz, int64_t at_ns)
{
    tone_on = on;
    if (audio_silenced.load())
        return;
    if (!held_on && on && !audio_running()) {
        held_on = {at_ns, true, hz};
        return;
    }
    if (held_on && !on && at_ns - held_on->at_ns < shortest_tone_ns) {
        held_on.reset();
        return;
    }
    at_ns += sound_held_on();
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (!q.running)
            return;
        // A late call keeps its wait's deadline: the render thread has held
        // that part back for it (or, where the device could not wait, sounds
        // it at the start of what it renders next).
        int64_t now = monotonic_ns();
        if (at_ns > now || now - at_ns > longest_late_wake_ns)
            at_ns = now;
        // And in the order of the calls.
        if (!q.events.empty() && at_ns < q.events.back().at_ns)
            at_ns = q.events.back().at_ns;
        q.events.push_back({at_ns, on, hz});
    }
    program_deadline.store(0);
    wake_render(q);
}

void beeper_waiting_until(int64_t deadline_ns)
{
    // Only a sounding tone's length hangs on the call after the wait: after
    // silence there is nothing to wait for.
    program_deadline.store(tone_on ? deadline_ns : 0);
}

void beeper_sound_held_tone()
{
    sound_held_on();
}

void beeper_end_held_tone()
{
    if (held_on && monotonic_ns() - held_on->at_ns < shortest_tone_ns)
        held_on.reset();
    sound_held_on();
}
