// The speech engine, Open JTalk: one process per sentence, started ahead of it,
// its WAV read from a pipe. Used by the reading-aloud worker thread, and once
// at start to try the engine.
#pragma once

#include <sys/types.h>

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
    failed,     // the engine could not be started, ended in failure, or gave no WAV of the kind asked for
    too_slow,   // no sound within the bound: the engine was ended
    too_much,   // it wrote far more than the line's sound: the engine was ended
};

enum class engine_state {
    writing,   // given its line (or waiting for it), not yet at the end of its output
    written,   // its output has ended
    too_slow,  // the deadline passed first
    too_much,  // it wrote more than its line may need
};

// An engine started ahead of its line: it loads its dictionary and voice, which
// takes a good part of a short sentence's making, and then waits on its input.
struct engine_process {
    pid_t pid = -1;    // -1: none
    int input = -1;    // its standard input, where the line goes
    int output = -1;   // its standard output, the WAV
    double speaking_rate = 1;
    size_t most_bytes = 0;  // what it may write for its line
    std::string wav;   // what it has written so far
    engine_state state = engine_state::writing;
};

// Starts the engine, which then waits for its line; false when it could not be
// started (no descriptor or no memory to spare, no such program).
bool engine_begin(const engine_settings& settings, engine_process& engine);
// The errno of the last shortage (descriptors, memory, processes) that kept an
// engine from starting, 0 when none did.
int engine_start_shortage();
// Gives the engine its one line of UTF-8 text, which it then makes the sound of.
void engine_give(engine_process& engine, const std::string& line);
// The time an engine is given to make its sound. The clock may jump forward
// while it works (a virtual machine paused and resumed, a shifted clock in a
// test): a step between two looks far longer than the wait asked for is no time
// the engine had, and moves the deadline on with it.
struct engine_deadline {
    int64_t at = INT64_MAX;  // when the time is up; INT64_MAX: not yet started
    int64_t last_look = 0;   // the clock at the last look
};
// Gives the engine bound_ns from now.
void engine_deadline_start(engine_deadline& deadline, int64_t bound_ns);
// Waits until the engine writes, wake (-1: none) is ready or the deadline
// passes, and takes what the engine wrote: true while it is still writing
// within its bounds of time and size, false once it has ended or passed one.
bool engine_follow(engine_process& engine, engine_deadline& deadline, int wake);
// Ends the engine (at once, unless it has written all) and reaps it. The
// samples (mono, 48 kHz) without the engine's long silences at either end,
// when it made them.
engine_result engine_end(engine_process& engine, std::vector<int16_t>& samples);
// Ends the engine at once, unheard, and reaps it; none is nothing to do.
void engine_discard(engine_process& engine);

// Reads one line of UTF-8 text aloud into samples: the engine started, given
// the line and heard to its end. An engine that gives no sound within bound_ms
// is ended.
engine_result synthesize(const engine_settings& settings, const std::string& line, std::vector<int16_t>& samples,
                         int bound_ms);

// The samples from a little before the first one louder than the silence level
// to a little after the last; empty when none is.
std::vector<int16_t> trimmed_to_words(const std::vector<int16_t>& samples);

// Code page 932 to UTF-8; a byte that is no character there is left out.
std::string utf8_of_cp932(const std::string& cp932);
// Whether the C library can convert code page 932.
bool cp932_converter_present();
