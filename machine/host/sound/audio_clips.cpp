// Clips of sampled sound (speech, cues) played one after another through the
// render thread, mixed with the beeper.
#include <algorithm>
#include <atomic>

#include "machine/host/sound/audio.h"
#include "machine/host/sound/sound.h"

namespace {

std::atomic<int> clips_signal_fd{-1};

// Counts the last clip until its end has been written, though it has already left the queue, so
// the count does not reach 0 early. The caller holds q.lock.
size_t pending_locked(const audio_queues& q)
{
    return q.clips.size() + (q.clip_tail_writing ? 1 : 0);
}

}  // namespace

void audio_play_clip(const int16_t* samples, size_t count)
{
    if (count == 0 || audio_silenced.load())
        return;
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (!q.running)
            return;
        q.clips.emplace_back(samples, samples + count);
    }
    // The clip is queued before the wake, so the render thread finds it when it looks.
    wake_render(q);
}

size_t audio_clips_pending()
{
    audio_queues& q = audio_shared();
    std::lock_guard<std::mutex> hold(q.lock);
    return pending_locked(q);
}

void audio_clear_clips()
{
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        clips_clear_locked(q);
    }
    wake_clip_waiters();
}

void audio_signal_clips_to(int fd)
{
    clips_signal_fd.store(fd);
}

void wake_clip_waiters()
{
    int fd = clips_signal_fd.load();
    wake_event(fd);
}

bool clips_mix_locked(audio_queues& q, int32_t* mix, size_t frames)
{
    size_t mixed = 0;
    while (mixed < frames && !q.clips.empty()) {
        const std::vector<int16_t>& clip = q.clips.front();
        // With 480 frames wanted and 100 samples left in the front clip, n is 100 and the next
        // clip starts at mix[100], leaving no gap.
        size_t n = std::min(frames - mixed, clip.size() - q.clip_offset);
        for (size_t i = 0; i < n; ++i)
            mix[mixed + i] += clip[q.clip_offset + i];
        mixed += n;
        q.clip_offset += n;
        if (q.clip_offset == clip.size()) {
            // This destroys the vector that clip refers to, so clip must not be used afterwards.
            q.clips.pop_front();
            q.clip_offset = 0;
            q.clips_popped = true;
            q.clip_tail_writing = q.clips.empty();
        }
    }
    return mixed > 0;
}

void clips_clear_locked(audio_queues& q)
{
    q.clips.clear();
    // A stale offset would start the next clip partway in, or wrap the unsigned subtraction in
    // clips_mix_locked if that clip were shorter.
    q.clip_offset = 0;
    q.clip_tail_writing = false;
}
