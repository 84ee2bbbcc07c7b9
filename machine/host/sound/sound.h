// The host's sound: the beeper and the voice's clips through one output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Audio output: ALSA's "default" device, 16-bit mono at 48 kHz, fed by one render
// thread that mixes the beeper (beeper_on and beeper_off of machine.h) with the
// clips below. Never prints anything and never fails: with no usable device
// everything is silent, and clips still take their playing time.
//
// Nothing runs until something is to sound: a run that never sounds never opens
// the device and keeps one thread. audio_start opens the device and starts the
// render thread, unless they are running; the beeper calls it for its first
// tone, and whatever is to play clips calls it before the first (reading aloud:
// at start). The open is waited for in the one wait, where signals act, for a
// few seconds at most: a device that does not open by then is none. The
// program's thread only: for the moment of the open, standard error points at
// the null device. Again after audio_shutdown it starts afresh.
void audio_start();
// Asks, from the next audio_start on, for the device's periods that suit
// long sounds (reading aloud) rather than the beeper alone: the render thread
// wakes a quarter as often, and a tone starts some 30 ms later. The program's
// thread only, before audio_start.
void audio_for_long_sounds();
// Whether audio_start found a device that plays: without one, reading aloud
// would be silent.
bool audio_has_device();
// When ALSA's library cannot be loaded, which is then why there is no device:
// what is wrong and the Debian package to install; "" otherwise.
std::string audio_library_problem();
// Why the last open of the device failed, as an errno (a shortage of
// descriptors or memory among them), 0 when no reason is known.
int audio_open_error();
// The beeper holds back an on asked for while the audio is not running, until it
// is known to be a tone and not a reset (an on and at once an off, which sounds
// nothing), so that the reset at every end opens no device. The program's waits
// call this first: a tone that is on while the program waits sounds in full.
void beeper_sound_held_tone();
// Ends the beeper's tone at once and drops the clips, plays out the little that
// is already queued (silence after the tone's end), stops the render thread and
// closes the device. Normal context only; safe to call more than once.
void audio_shutdown();
// Silences everything at once and for the rest of the run; later beeper calls and
// clips are ignored. Async-signal-safe: it only sets a flag the render thread
// obeys within a few milliseconds.
void audio_silence_now();

// Clips: 16-bit mono PCM at 48 kHz (speech, cues), played in the order given,
// each right after the one before (no gap), mixed with the beeper. Thread-safe.
//
// Queues a copy of count samples to play after the clips already queued.
void audio_play_clip(const int16_t* samples, size_t count);
// How many queued clips have not yet been fully handed to the device (the last
// of them then plays for at most about 10 ms more).
size_t audio_clips_pending();
// Drops every queued clip at once (silent within about 15 ms).
void audio_clear_clips();
// An eventfd (or -1 for none) that is written to each time a clip has been
// played out or the clips were dropped, so that a wait for the clips can block
// on it; set before the first clip.
void audio_signal_clips_to(int fd);

// The beeper: on at hz (a pitch change during a tone keeps the wave) or off, at
// at_ns on CLOCK_MONOTONIC: the moment the program's waits say it is. A moment
// in the future, or further back than longest_late_wake_ns, counts as now.
void beeper_at(bool on, uint16_t hz, int64_t at_ns);
// The program's thread is about to wait until deadline_ns, after which its next
// beeper call will be placed at that deadline. Should it wake late (a busy
// machine) while a tone sounds, the render thread waits for that call before it
// renders past the deadline, as far as the device can wait; the call itself
// ends the wait.
void beeper_waiting_until(int64_t deadline_ns);

// How late the program may wake from a wait and still have its next beeper call
// placed at the wait's deadline: the render thread keeps this much of the
// present unrendered, so a tone is about this much later than its call.
inline constexpr int64_t late_wake_allowance_ns = 12'000'000;
// Later than that, the render thread holds back for the call (see
// beeper_waiting_until) up to this long after the deadline: on a device that
// takes its sound at once (a file) always, on one that plays while what it has
// queued lasts. Well short of the backlog at which the stream jumps ahead.
inline constexpr int64_t longest_late_wake_ns = 50'000'000;
