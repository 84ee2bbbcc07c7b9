// The playback device: ALSA's "default", which PipeWire or PulseAudio serve on a
// desktop and bare ALSA elsewhere. Used by audio_start (the open) and then only by
// the render thread.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "machine/host/sound/audio.h"

namespace {

snd_pcm_t* pcm = nullptr;           // null: no device, or it failed for good
snd_pcm_uframes_t period_frames = 0;
snd_pcm_uframes_t buffer_frames = 0;

// ALSA reports its errors through this hook; the program says nothing about audio.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Some sound servers' client libraries write to standard error themselves, past
// ALSA's hook. The open happens on the program's thread, which shows nothing
// meanwhile, so standard error can point at the null device for that moment
// alone; signals wait until it is back, since their handlers may write the
// terminal's restore sequence to it. Gives the descriptor to restore it from, or
// -1, and the signal mask to go back to.
int quiet_standard_error(sigset_t& mask_before)
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &mask_before);
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null_fd >= 0)
        dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0)
        close(null_fd);
    return saved;
}

void restore_standard_error(int saved, const sigset_t& mask_before)
{
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
}

bool set_hardware_params()
{
    snd_pcm_hw_params_t* params;
    snd_pcm_hw_params_alloca(&params);
    unsigned buffer_us = requested_buffer_us;
    unsigned period_us = requested_period_us;
    int dir = 0;
    return snd_pcm_hw_params_any(pcm, params) >= 0
        && snd_pcm_hw_params_set_rate_resample(pcm, params, 1) >= 0
        && snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0
        && snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_S16) >= 0
        && snd_pcm_hw_params_set_channels(pcm, params, 1) >= 0
        && snd_pcm_hw_params_set_rate(pcm, params, sample_rate, 0) >= 0
        && snd_pcm_hw_params_set_buffer_time_near(pcm, params, &buffer_us, &dir) >= 0
        && snd_pcm_hw_params_set_period_time_near(pcm, params, &period_us, &dir) >= 0
        && snd_pcm_hw_params(pcm, params) >= 0
        && snd_pcm_hw_params_get_period_size(params, &period_frames, &dir) >= 0
        && snd_pcm_hw_params_get_buffer_size(params, &buffer_frames) >= 0
        && period_frames > 0 && buffer_frames >= 2 * period_frames;
}

bool set_software_params()
{
    snd_pcm_sw_params_t* params;
    snd_pcm_sw_params_alloca(&params);
    // The stream starts once the lead silence is in, so the first tone has a
    // cushion against a late wake-up.
    return snd_pcm_sw_params_current(pcm, params) >= 0
        && snd_pcm_sw_params_set_start_threshold(pcm, params, buffer_frames / 2) >= 0
        && snd_pcm_sw_params_set_avail_min(pcm, params, period_frames) >= 0
        && snd_pcm_sw_params(pcm, params) >= 0;
}

void give_up_device()
{
    snd_pcm_close(pcm);
    pcm = nullptr;
}

// Writes every frame, blocking while the device is full; 0 or ALSA's error.
int write_all(const int16_t* samples, size_t frames)
{
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples, frames);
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
    return write_all(zeros.data(), zeros.size());
}

}  // namespace

bool device_open()
{
    snd_lib_error_set_handler(ignore_alsa_error);
    sigset_t mask_before;
    int saved_error = quiet_standard_error(mask_before);
    // Opened non-blocking, so a busy or absent device cannot hold up the start;
    // then switched to blocking writes, which pace a device that keeps time.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        pcm = nullptr;
    else if (!set_hardware_params() || !set_software_params() || snd_pcm_nonblock(pcm, 0) < 0)
        give_up_device();
    restore_standard_error(saved_error, mask_before);
    return pcm != nullptr;
}

size_t device_period_frames()
{
    return pcm != nullptr ? period_frames : sample_rate * requested_period_us / 1'000'000;
}

size_t device_buffer_frames()
{
    return pcm != nullptr ? buffer_frames : sample_rate * requested_buffer_us / 1'000'000;
}

void device_begin(size_t lead_frames)
{
    if (pcm == nullptr)
        return;
    bool ready = snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED || snd_pcm_prepare(pcm) >= 0;
    if (!ready || write_silence(lead_frames) < 0)
        give_up_device();
}

void device_write(const int16_t* samples, size_t frames)
{
    if (pcm == nullptr)
        return;
    int err = write_all(samples, frames);
    if (err == 0)
        return;
    // An underrun or a suspend: start over with a cushion of silence, then this
    // write again; the stream's timing goes on from there. A failure again means
    // the device is gone.
    if (snd_pcm_recover(pcm, err, 1) < 0 || write_silence(buffer_frames / 2) < 0
        || write_all(samples, frames) < 0)
        give_up_device();
}

long device_delay_frames()
{
    snd_pcm_sframes_t delay = 0;
    if (pcm == nullptr || snd_pcm_delay(pcm, &delay) < 0)
        return -1;
    return std::max<long>(delay, 0);
}

void device_stop()
{
    if (pcm != nullptr)
        snd_pcm_drop(pcm);
}

void device_close(bool play_out)
{
    if (pcm != nullptr) {
        snd_pcm_state_t state = snd_pcm_state(pcm);
        if (play_out && (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PREPARED))
            snd_pcm_drain(pcm);
        give_up_device();
    }
    // Drops ALSA's cached configuration, so that a later audio_start reads it anew.
    snd_config_update_free_global();
}
