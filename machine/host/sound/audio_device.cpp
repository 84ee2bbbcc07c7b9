// The playback device: ALSA's "default", which PipeWire or PulseAudio serve on a
// desktop and bare ALSA elsewhere. Opened by audio_start (device_opening.cpp) and
// then used only by the render thread.

#include <algorithm>
#include <cerrno>
#include <vector>

#include "machine/host/sound/alsa_library.h"
#include "machine/host/sound/audio.h"

namespace {

snd_pcm_t* pcm = nullptr;           // null: no device, or it failed for good
snd_pcm_uframes_t period_frames = 0;
snd_pcm_uframes_t buffer_frames = 0;

void give_up_device()
{
    alsa().pcm_close(pcm);
    pcm = nullptr;
}

// Writes every frame, blocking while the device is full; 0 or ALSA's error.
int write_frames(const int16_t* samples, size_t frames)
{
    while (frames > 0) {
        snd_pcm_sframes_t written = alsa().pcm_writei(pcm, samples, frames);
        if (written == -EINTR)
            continue;
        if (written < 0)
            return static_cast<int>(written);
        samples += written;
        frames -= static_cast<size_t>(written);
    }
    return 0;
}

int write_silence(size_t frames)
{
    std::vector<int16_t> zeros(frames, 0);
    return write_frames(zeros.data(), zeros.size());
}

}  // namespace

void device_use(const opened_device& device)
{
    pcm = device.pcm;
    period_frames = device.period_frames;
    buffer_frames = device.buffer_frames;
}

size_t device_period_frames()
{
    return pcm != nullptr ? period_frames : sample_rate * period_us_asked() / 1'000'000;
}

size_t device_buffer_frames()
{
    return pcm != nullptr ? buffer_frames : sample_rate * buffer_us_asked() / 1'000'000;
}

void device_begin()
{
    if (pcm == nullptr)
        return;
    if (alsa().pcm_state(pcm) != SND_PCM_STATE_PREPARED && alsa().pcm_prepare(pcm) < 0)
        give_up_device();
}

void device_write(const int16_t* samples, size_t frames)
{
    if (pcm == nullptr)
        return;
    int err = write_frames(samples, frames);
    if (err == 0)
        return;
    // An underrun or a suspend: start over with a cushion of silence, then this
    // write again; the stream's timing goes on from there. A failure again means
    // the device is gone.
    if (alsa().pcm_recover(pcm, err, 1) < 0 || write_silence(buffer_frames / 2) < 0
        || write_frames(samples, frames) < 0)
        give_up_device();
}

long device_delay_frames()
{
    snd_pcm_sframes_t delay = 0;
    if (pcm == nullptr || alsa().pcm_delay(pcm, &delay) < 0)
        return -1;
    return std::max<long>(delay, 0);
}

void device_stop()
{
    if (pcm != nullptr)
        alsa().pcm_drop(pcm);
}

void device_close(bool play_out)
{
    if (pcm != nullptr) {
        snd_pcm_state_t state = alsa().pcm_state(pcm);
        if (play_out && (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PREPARED))
            alsa().pcm_drain(pcm);
        give_up_device();
    }
    // Drops ALSA's cached configuration, so that a later audio_start reads it anew.
    if (alsa().loaded)
        alsa().config_update_free_global();
}
