// The host's beeper: each call is stamped with the time it was made and queued for
// the render thread, which sounds it at that time plus a small fixed delay. So a
// tone lasts exactly as long as the program waited between its calls, however
// the render thread is scheduled.
#include "machine/host/sound/audio.h"
#include "machine/host/voice/voice.h"
#include "machine/machine.h"

namespace {

void queue_beeper_event(bool on, uint16_t hz)
{
    if (audio_silenced.load())
        return;
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (!q.running)
            return;
        // Stamped under the lock: the render thread reads the clock under it too,
        // so every event stamped before its reading is already in the queue.
        q.events.push_back({monotonic_ns(), on, hz});
    }
    q.render_wake.notify_one();
}

}  // namespace

void beeper_on(uint16_t hz)
{
    voice_wait_until_heard();
    queue_beeper_event(true, hz);
}

void beeper_off()
{
    queue_beeper_event(false, 0);
}
