// The sound kept in a file (VELKORN_SOUND_FILE): everything the audio output
// renders, also written to a WAV file, 16-bit mono at 48 kHz, on the run's own
// time line, so that a tone or a sentence lies as far into the file as it came
// into the run. Where nothing sounded the file holds silence, written as a hole
// that takes no room on the disk. The header is brought up to date after every
// write, so the file is whole at every moment, whatever ends the run.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the file that VELKORN_SOUND_FILE names, when it is set: created or
// emptied, a regular file. One that cannot be is named in one sentence and the
// program ends with status 1. Call before anything is shown.
void sound_file_start();
// Whether the sound goes to a file.
bool sound_file_on();
// The render thread: frames of the stream, the first of which stands for
// first_ns on CLOCK_MONOTONIC; a gap since the last write is kept as silence.
void sound_file_write(const int16_t* samples, size_t frames, int64_t first_ns);
// The normal end: silence up to now, the header, the file closed. Safe to
// call more than once.
void sound_file_end();
// The same without the silence up to now; async-signal-safe.
void sound_file_end_now();
