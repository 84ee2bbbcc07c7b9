// What the host's audio files share: the queues that the program's thread fills
// and the render thread empties, the device, and the beeper's square wave.
// Nothing here is for the logic; it reaches the sound only through machine.h and
// sound.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "machine/host/sound/sound.h"
#include "machine/host/system/wake_event.h"
#include "machine/host/system/monotonic.h"

inline constexpr int sample_rate = 48000;
inline constexpr int64_t ns_per_second = 1'000'000'000;

// An on-interval shorter than this is no tone but a reset of the beeper (on and at
// once off, as speaker_reset does), and makes no sound even when the program was
// held up between the two calls. No tone the program plays is nearly this short.
inline constexpr int64_t shortest_tone_ns = 5'000'000;

// Small enough that a tone starts about 10 ms after beeper_on, large enough that
// a busy machine rarely lets it run dry.
inline constexpr unsigned requested_buffer_us = 10'000;
inline constexpr unsigned requested_period_us = 2'500;
// While reading aloud the render thread would wake 400 times a second for the
// short period, which costs a good part of what the engine itself takes: the
// voice asks for periods four times as long (audio_for_long_sounds), and a tone
// then starts some 30 ms later, still well within what is heard as at once.
inline constexpr unsigned long_sounds_buffer_us = 40'000;
inline constexpr unsigned long_sounds_period_us = 10'000;
// The buffer and period asked for from the next open on.
unsigned buffer_us_asked();
unsigned period_us_asked();

// A period is rendered this long after the time its last sample stands for, so
// every beeper call of that time is queued (also one the program made late, but
// placed at its wait's deadline), and so is an off that turns an on near its end
// into a reset.
inline constexpr int64_t render_guard_ns =
    (late_wake_allowance_ns > shortest_tone_ns ? late_wake_allowance_ns : shortest_tone_ns) + 250'000;

// Further behind the clock than this, the process was stopped or starved: what
// the beeper did meanwhile is past, so the stream jumps to the present instead of
// playing it late.
inline constexpr int64_t longest_backlog_ns = 100'000'000;

// After this much silence the render thread stops the device and sleeps until
// something sounds again: a waiting program costs no processor time, while the
// short rests inside the melody stay part of one continuous stream.
inline constexpr int64_t idle_after_ns = 500'000'000;

// About 15 dB below full scale: clearly heard, never harsh, and room to mix.
inline constexpr int beeper_level = 6000;

// Counter #1 of the PC-98's timer divides this clock to make the beeper's pitch.
inline constexpr uint32_t beeper_clock_hz = 2'457'600;

// Sleeps until CLOCK_MONOTONIC reaches at_ns (at once when it has).
void sleep_until_ns(int64_t at_ns);

struct beeper_event {
    int64_t at_ns;  // CLOCK_MONOTONIC when beeper_on or beeper_off was called
    bool on;
    uint16_t hz;    // pitch asked for (on events only)
};

// Run-wide state between the program's thread and the render thread; every field
// is guarded by lock. Allocated once and never freed, so that no destructor runs
// at exit while a render thread that could not be stopped still holds it.
struct audio_queues {
    std::mutex lock;
    // Eventfds, the waits being poll_until's like every other: written for the
    // render thread when something is to sound (it sleeps on it while idle), and
    // by the render thread once it has closed the device (audio_shutdown waits).
    int render_wake = -1;
    int render_ended = -1;
    bool running = false;                 // between audio_start and audio_shutdown
    bool stopping = false;                // audio_shutdown asked the render thread to end
    bool render_done = false;             // the render thread has closed the device
    std::deque<beeper_event> events;      // not yet rendered, in time order
    std::deque<std::vector<int16_t>> clips;  // not yet fully rendered, in playing order
    size_t clip_offset = 0;               // samples of clips.front() already rendered
    bool clips_popped = false;            // a clip was rendered to its end, not yet written
    bool clip_tail_writing = false;       // the last clip's end is rendered, not yet written
};
audio_queues& audio_shared();

// audio_start unless the run's sound has ended (audio_shutdown) or been silenced;
// whether the audio output is running afterwards.
bool audio_start_for_sound();
// For audio_shutdown: an on still held back sounds if it has lasted as long as a
// tone, and is dropped as a reset if not.
void beeper_end_held_tone();

// Set by audio_silence_now, from a signal handler: no sound for the rest of the run.
extern std::atomic<bool> audio_silenced;
// The deadline of the program's wait whose beeper call has not come yet, or 0
// (beeper_waiting_until). A stale one is harmless: it is waited for at most
// longest_late_wake_ns after it.
extern std::atomic<int64_t> program_deadline;

// The render thread's body (audio_render.cpp): renders until audio_shutdown or
// a failure, then closes the device and sets render_done.
void render_audio();

// --- The device (audio_device.cpp); used by audio_start and the render thread ---

// Opens and sets up the default playback device (device_opening.cpp) without a
// word on the terminal, waiting for it in the one wait for a few seconds at most.
// False when there is none, it is unusable, or it did not open in time.
bool device_open();
// The device as opened and set up, or none (pcm null).
typedef struct _snd_pcm snd_pcm_t;
struct opened_device {
    snd_pcm_t* pcm = nullptr;
    unsigned long period_frames = 0;
    unsigned long buffer_frames = 0;
};
// The device the render thread is to use from now on (audio_device.cpp).
void device_use(const opened_device& device);
// Frames per period and in the whole buffer (defaults when there is no device).
size_t device_period_frames();
size_t device_buffer_frames();
// Gets the device ready to start again after a stop.
void device_begin();
// Writes frames, blocking while the device is full; an underrun is recovered
// silently. After a failure that cannot be recovered the device is dropped and
// later writes go nowhere.
void device_write(const int16_t* samples, size_t frames);
// Frames written but not yet played, or -1 when the device cannot tell; 0 for a
// device that takes everything at once (ALSA's null and file plugins).
long device_delay_frames();
// Stops at once, discarding what has not been played.
void device_stop();
// Plays out what is queued, then closes (the file plugin finishes its WAV then).
void device_close(bool play_out);

// --- The beeper's wave (beeper_wave.cpp) ---

struct beeper_wave {
    bool sounding = false;
    uint16_t hz = 0;         // pitch last set, kept while silent
    uint32_t phase = 0;      // position in the cycle, a full turn being 2^32
    uint32_t step = 0;       // phase advance per sample at the pitch set
};

// The PC-98's pitch for hz: the counter's whole divisor of its clock.
double beeper_pitch_hz(uint16_t hz);
// Applies one event to the wave: a pitch change keeps the phase, so a tone goes
// on without a break; a tone that starts from silence starts its cycle afresh.
void beeper_apply(beeper_wave& wave, const beeper_event& event);
// Adds frames of the wave, as it stands, to mix.
void beeper_render(beeper_wave& wave, int32_t* mix, size_t frames);

// --- Clips (audio_clips.cpp), called by the render thread with lock held ---

// Adds up to frames samples of the queued clips to mix and moves past them,
// marking clips_popped and clip_tail_writing; true when there were any.
bool clips_mix_locked(audio_queues& q, int32_t* mix, size_t frames);
// Drops every queued clip; the caller then calls wake_clip_waiters.
void clips_clear_locked(audio_queues& q);
// Wakes those waiting for the clips: the fd of audio_signal_clips_to.
void wake_clip_waiters();
// Wakes the render thread from its sleep while idle.
void wake_render(audio_queues& q);
