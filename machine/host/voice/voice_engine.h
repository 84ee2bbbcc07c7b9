// The speech engine, Open JTalk: one process per sentence, its WAV read from a
// pipe. Used by the reading-aloud worker thread only.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct engine_settings {
    std::string program;     // the engine, a path that can be run
    std::string dictionary;  // its dictionary's directory
    std::string voice;       // its voice file
    std::string rate;        // its speaking rate, as given to -r
};

enum class engine_result {
    sound,      // samples made (empty when the line had nothing to say)
    failed,     // the engine could not be started, ended in failure, or gave no WAV
    too_slow,   // no sound within the bound: the engine was ended
};

// Reads one line of UTF-8 text aloud into samples (mono, 48 kHz), without the
// engine's long silences at either end. The engine's process id stands in
// running while it works, so that it can be ended at once from elsewhere (its
// sound is then empty). Once cancelled is set, an engine that starts is ended
// at once. An engine that gives no sound within bound_ms is ended.
engine_result synthesize(const engine_settings& settings, const std::string& line, std::vector<int16_t>& samples,
                         std::atomic<pid_t>& running, const std::atomic<bool>& cancelled, int bound_ms);

// The samples of a 16-bit PCM WAV (the first channel), at 48 kHz whatever rate
// it was made at. False when the bytes are no such WAV.
bool wav_samples(const std::string& wav, std::vector<int16_t>& samples);

// The samples from a little before the first one louder than the silence level
// to a little after the last; empty when none is.
std::vector<int16_t> trimmed_to_words(const std::vector<int16_t>& samples);

// Code page 932 to UTF-8; a byte that is no character there is left out.
std::string utf8_of_cp932(const std::string& cp932);
// Whether the C library can convert code page 932.
bool cp932_converter_present();
