// The WAV the engine writes for one line: how much of it there may be, and its
// samples when it is of the kind the engine was asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the engine is asked to make (-s), and the rate the voice is played at.
inline constexpr int engine_rate = 48000;

// The most bytes the engine may write for the line (UTF-8) at the speaking rate
// (Open JTalk's -r): twice the longest sound a line of its length can need. An
// engine that writes more is writing something else, without end.
size_t most_wav_bytes(const std::string& line, double speaking_rate);

// The samples of a WAV of 16-bit PCM, one channel, at engine_rate; false for
// bytes that are no WAV or one of any other kind, which is never converted.
bool wav_samples(const std::string& wav, std::vector<int16_t>& samples);
