// The host's beeper: each event is queued for the render thread with the moment
// it stands for on the program's own timeline, and sounded at that moment plus a
// small fixed delay. So a tone lasts exactly as long as the program's waits
// between its calls say, however late a wait woke or the render thread runs.
#include "machine/host/sound/audio.h"
#include "machine/host/sound/sound.h"

void beeper_event(bool on, uint16_t hz, int64_t at_ns)
{
    if (audio_silenced.load())
        return;
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (!q.running)
            return;
        // Never before the render thread's last reading, which it takes under
        // the lock too: an event is never placed in what is already rendered.
        int64_t now = monotonic_ns();
        if (at_ns > now || now - at_ns > shortest_tone_ns)
            at_ns = now;
        // And in the order of the calls.
        if (!q.events.empty() && at_ns < q.events.back().at_ns)
            at_ns = q.events.back().at_ns;
        q.events.push_back({at_ns, on, hz});
    }
    q.render_wake.notify_one();
}
