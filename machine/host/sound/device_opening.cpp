// The device's open: ALSA's "default", set up for the beeper and the clips. A
// device can take any time to open (a file plugin writing into a FIFO that
// nobody reads, a sound server that does not answer), so the open runs on a
// thread of its own while the program's thread waits for it in the one wait,
// where signals act, for a bound; a device that has not opened by then is no
// device.
#include <alloca.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "machine/host/sound/alsa_library.h"
#include "machine/host/sound/audio.h"
#include "machine/host/system/threads.h"
#include "machine/host/system/wait.h"

namespace {

// A sound server started on demand answers well within this; a device that
// takes longer is taken for one that never will.
constexpr int64_t open_bound_ns = 3'000'000'000;

// Why the last open failed (an errno), 0 when it did not or no reason is known.
std::atomic<int> open_error{0};

// ALSA reports its errors through this hook; the program says nothing about audio.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

bool set_hardware_params(snd_pcm_t* pcm, opened_device& device)
{
    size_t size = alsa().pcm_hw_params_sizeof();
    auto* params = static_cast<snd_pcm_hw_params_t*>(alloca(size));
    std::memset(params, 0, size);
    unsigned buffer_us = buffer_us_asked();
    unsigned period_us = period_us_asked();
    int dir = 0;
    return alsa().pcm_hw_params_any(pcm, params) >= 0
        && alsa().pcm_hw_params_set_rate_resample(pcm, params, 1) >= 0
        && alsa().pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0
        && alsa().pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_S16) >= 0
        && alsa().pcm_hw_params_set_channels(pcm, params, 1) >= 0
        && alsa().pcm_hw_params_set_rate(pcm, params, sample_rate, 0) >= 0
        && alsa().pcm_hw_params_set_buffer_time_near(pcm, params, &buffer_us, &dir) >= 0
        && alsa().pcm_hw_params_set_period_time_near(pcm, params, &period_us, &dir) >= 0
        && alsa().pcm_hw_params(pcm, params) >= 0
        && alsa().pcm_hw_params_get_period_size(params, &device.period_frames, &dir) >= 0
        && alsa().pcm_hw_params_get_buffer_size(params, &device.buffer_frames) >= 0
        && device.period_frames > 0 && device.buffer_frames >= 2 * device.period_frames;
}

bool set_software_params(snd_pcm_t* pcm, const opened_device& device)
{
    size_t size = alsa().pcm_sw_params_sizeof();
    auto* params = static_cast<snd_pcm_sw_params_t*>(alloca(size));
    std::memset(params, 0, size);
    // The stream starts once its first half buffer is in, so the first tone
    // has a cushion against a late wake-up.
    return alsa().pcm_sw_params_current(pcm, params) >= 0
        && alsa().pcm_sw_params_set_start_threshold(pcm, params, device.buffer_frames / 2) >= 0
        && alsa().pcm_sw_params_set_avail_min(pcm, params, device.period_frames) >= 0
        && alsa().pcm_sw_params(pcm, params) >= 0;
}

opened_device open_and_set_up()
{
    opened_device device;
    snd_pcm_t* pcm = nullptr;
    // Opened non-blocking, so a busy device does not hold up the start; then
    // switched to blocking writes, which pace a device that keeps time.
    int failed = alsa().pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (failed < 0) {
        open_error.store(-failed);
        return device;
    }
    if (set_hardware_params(pcm, device) && set_software_params(pcm, device) && alsa().pcm_nonblock(pcm, 0) >= 0)
        device.pcm = pcm;
    else
        alsa().pcm_close(pcm);
    return device;
}

// One open, shared by the program's thread and the opening thread: whichever
// lets go of it last frees it.
struct opening {
    std::mutex lock;
    opened_device device;
    bool finished = false;
    bool given_up = false;           // the program went on without it
    int finished_fd = -1;            // an eventfd, written once it has finished
    ~opening() { close(finished_fd); }
};

// An open given up on and still going: no other is tried meanwhile, as it would
// only hang as well.
std::atomic<bool> open_still_hanging{false};

void open_for(const std::shared_ptr<opening>& open)
{
    opened_device device = open_and_set_up();
    std::lock_guard<std::mutex> hold(open->lock);
    if (open->given_up) {
        if (device.pcm != nullptr)
            alsa().pcm_close(device.pcm);
        open_still_hanging.store(false);
        return;
    }
    open->device = device;
    open->finished = true;
    wake_event(open->finished_fd);
}

// Some sound servers' client libraries write to standard error themselves, past
// ALSA's hook. The program's thread shows nothing while it waits for the open,
// so standard error can point at the null device for that while; the terminal's
// restore bytes go on a descriptor of their own. Gives the descriptor to put it
// back from, or -1.
int quiet_standard_error()
{
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null_fd >= 0)
        dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0)
        close(null_fd);
    return saved;
}

void restore_standard_error(int saved)
{
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

// The open, waited for until the bound.
opened_device open_within_bound()
{
    auto open = std::make_shared<opening>();
    open->finished_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (open->finished_fd < 0) {
        open_error.store(errno);
        return {};
    }
    std::thread* thread = start_thread_taking_no_signals([open] { open_for(open); });
    if (thread == nullptr) {
        open_error.store(EAGAIN);
        return {};
    }
    int64_t deadline = monotonic_ns() + open_bound_ns;
    std::unique_lock<std::mutex> hold(open->lock);
    while (!open->finished) {
        hold.unlock();
        pollfd done{open->finished_fd, POLLIN, 0};
        woke why = wait_for(&done, 1, deadline);
        hold.lock();
        if (why == woke::deadline)
            break;
    }
    if (!open->finished) {
        open->given_up = true;
        open_still_hanging.store(true);
        hold.unlock();
        thread->detach();
        delete thread;
        return {};
    }
    hold.unlock();
    thread->join();
    delete thread;
    return open->device;
}

}  // namespace

int audio_open_error()
{
    return open_error.load();
}

bool device_open()
{
    if (open_still_hanging.load() || !alsa().loaded)
        return false;
    alsa().lib_error_set_handler(ignore_alsa_error);
    int saved_error = quiet_standard_error();
    opened_device device = open_within_bound();
    restore_standard_error(saved_error);
    device_use(device);
    return device.pcm != nullptr;
}
