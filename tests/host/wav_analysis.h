// Reads a captured WAV and finds the tones in it: for the audio tests and the
// melody benchmark, which judge the sound that actually reached the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wav_sound {
    int rate = 0;
    std::vector<int16_t> samples;  // mono
};

// Reads a 16-bit PCM mono WAV. A data size left unfinished (a capture that was
// never closed) is taken to the end of the file. False when it is not such a file.
bool read_wav(const std::string& path, wav_sound& sound);

struct tone {
    double start_ms;
    double end_ms;
    double hz;  // 0 when too short to tell (a click)
};

// A stretch of sound between silences of at least a millisecond, cut into tones
// where its pitch changes. A pitch change is placed where the two tones' cycles
// meet, as a wave that changes pitch without a break does.
struct sound_run {
    double start_ms;
    double end_ms;
    std::vector<tone> tones;
    // Half-cycles that fit neither tone they stand between: a break in the wave,
    // such as a restarted cycle at a pitch change.
    int irregular_half_cycles = 0;
};

std::vector<sound_run> find_sound_runs(const wav_sound& sound);
