// The audio output's life: opened when something is first to sound, ended on
// every way out. Until then the process has one thread, whose writes the kernel
// serves on its faster single-threaded path, and no device open.
#include <sys/eventfd.h>

#include <thread>

#include "machine/host/sound/audio.h"
#include "machine/host/sound/sound.h"
#include "machine/host/sound/sound_file.h"
#include "machine/host/system/threads.h"

std::atomic<bool> audio_silenced{false};
std::atomic<int64_t> program_deadline{0};
static_assert(std::atomic<bool>::is_always_lock_free, "audio_silence_now runs in signal handlers");

audio_queues& audio_shared()
{
    static audio_queues* queues = [] {
        audio_queues* q = new audio_queues;
        q->render_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        q->render_ended = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return q;
    }();
    return *queues;
}

void wake_render(audio_queues& q)
{
    wake_event(q.render_wake);
}

namespace {

// Longer than any play-out of the device's short buffer; a device stuck past it
// is left behind rather than holding up the program's end.
constexpr int64_t render_end_timeout_ns = 500'000'000;

std::thread* render_thread = nullptr;  // never destroyed: see audio_queues
bool device_found = false;

// audio_shutdown has ended the run's sound: nothing starts it again but an
// explicit audio_start.
bool run_ended = false;

bool long_sounds = false;  // audio_for_long_sounds

}  // namespace

void audio_start()
{
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        // A render thread left behind by a stuck device still owns the queues.
        if (q.running || q.stopping)
            return;
    }
    audio_silenced.store(false);
    run_ended = false;
    device_found = device_open();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.events.clear();
        clips_clear_locked(q);
        q.clips_popped = false;
        q.render_done = false;
        q.running = true;
    }
    render_thread = start_thread_taking_no_signals(render_audio);
    if (render_thread == nullptr) {
        std::lock_guard<std::mutex> hold(q.lock);
        q.running = false;
        device_close(false);
        // Silent for the rest of the run rather than trying again at every tone.
        run_ended = true;
    }
}

void audio_for_long_sounds()
{
    long_sounds = true;
}

unsigned buffer_us_asked()
{
    return long_sounds ? long_sounds_buffer_us : requested_buffer_us;
}

unsigned period_us_asked()
{
    return long_sounds ? long_sounds_period_us : requested_period_us;
}

bool audio_has_device()
{
    return device_found;
}

bool audio_start_for_sound()
{
    if (audio_silenced.load())
        return false;
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (q.running)
            return true;
    }
    if (run_ended)
        return false;
    audio_start();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.running;
}

void audio_shutdown()
{
    // A tone asked for just before the end still sounds, unless it was a reset.
    beeper_end_held_tone();
    run_ended = true;
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (!q.running)
            return;
        q.running = false;
        q.stopping = true;
        // Whatever the beeper was doing, it ends now; what it did before is heard.
        q.events.push_back({monotonic_ns(), false, 0});
        clips_clear_locked(q);
    }
    wake_render(q);
    int64_t give_up = monotonic_ns() + render_end_timeout_ns;
    bool ended = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(q.lock);
            ended = q.render_done;
        }
        if (ended || monotonic_ns() >= give_up)
            break;
        wait_for_event(q.render_ended, give_up);
    }
    if (!ended) {
        render_thread->detach();
        render_thread = nullptr;
        return;
    }
    render_thread->join();
    delete render_thread;
    render_thread = nullptr;
    std::lock_guard<std::mutex> hold(q.lock);
    q.stopping = false;
}

void audio_silence_now()
{
    audio_silenced.store(true);
    sound_file_end_now();
}
