// Parts of the Linux host that its files share with one another.
#pragma once

#include <cstddef>
#include <cstdint>

// Audio output (the beeper, and later other sound): opened once at start. Never
// prints anything and never fails: with no usable device the beeper is silent.
void audio_start();
// Silences everything, stops the render thread and closes the device. Normal
// context only; safe to call more than once.
void audio_shutdown();
// Silences everything at once; async-signal-safe.
void audio_silence_now();
