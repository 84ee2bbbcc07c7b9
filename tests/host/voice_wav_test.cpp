// What the program takes from the engine's WAV, and how much of it the engine
// may write for a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host/system/monotonic.h"
#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_wav.h"
#include "tests/host/voice_session.h"

namespace {

std::string little_endian(uint32_t value, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

struct wav_format {
    uint32_t format = 1;  // PCM
    uint32_t channels = 1;
    uint32_t rate = 48000;
    uint32_t bits = 16;
};

// A WAV with a chunk the reader is to pass over before the format, and data
// whose size may claim more than follows.
std::string wav_of(const wav_format& f, const std::string& data, uint32_t claimed_size)
{
    std::string fmt = little_endian(f.format, 2) + little_endian(f.channels, 2) + little_endian(f.rate, 4)
        + little_endian(f.rate * f.channels * f.bits / 8, 4) + little_endian(f.channels * f.bits / 8, 2)
        + little_endian(f.bits, 2);
    std::string body = "WAVE" + std::string("LIST") + little_endian(3, 4) + "abc" + std::string(1, '\0') + "fmt "
        + little_endian(static_cast<uint32_t>(fmt.size()), 4) + fmt + "data" + little_endian(claimed_size, 4) + data;
    return "RIFF" + little_endian(static_cast<uint32_t>(body.size()), 4) + body;
}

struct wav_case {
    const char* what;
    wav_format format;
    bool taken;
};

TEST(voice_wav, only_a_wav_of_the_kind_the_engine_was_asked_for_is_taken)
{
    // Samples 1, -2, 300: little-endian 16-bit.
    const std::string data("\x01\x00\xFE\xFF\x2C\x01", 6);
    const wav_case cases[] = {
        {"16-bit mono PCM at 48 kHz", {}, true},
        {"a rate of 1 Hz", {1, 1, 1, 16}, false},
        {"a rate of 8 kHz", {1, 1, 8000, 16}, false},
        {"two channels", {1, 2, 48000, 16}, false},
        {"65535 channels", {1, 65535, 48000, 16}, false},
        {"8 bits", {1, 1, 48000, 8}, false},
        {"floating point", {3, 1, 48000, 16}, false},
    };
    for (const wav_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> samples{7};
        bool taken = wav_samples(wav_of(c.format, data, static_cast<uint32_t>(data.size())), samples);
        EXPECT_EQ(taken, c.taken);
        if (c.taken) {
            EXPECT_EQ(samples, (std::vector<int16_t>{1, -2, 300}));
        }
    }
}

TEST(voice_wav, a_data_size_beyond_what_came_is_taken_to_the_end_of_what_came)
{
    const std::string data("\x01\x00\xFE\xFF\x2C", 5);  // an odd byte at the end: no sample
    std::vector<int16_t> samples;
    ASSERT_TRUE(wav_samples(wav_of({}, data, 0xFFFFFFFF), samples));
    EXPECT_EQ(samples, (std::vector<int16_t>{1, -2}));
}

TEST(voice_wav, bytes_that_are_no_wav_or_have_no_format_before_the_data_are_refused)
{
    const std::string no_format = "RIFF" + little_endian(12, 4) + "WAVE" + "data" + little_endian(2, 4) + "ab";
    for (const std::string& bytes : {std::string(), std::string("RIFF"), std::string(1000, '\0'), no_format}) {
        std::vector<int16_t> samples;
        EXPECT_FALSE(wav_samples(bytes, samples)) << bytes.size() << " bytes";
    }
}

struct long_line_case {
    const char* what;
    std::string line;
    const char* rate;
};

// The real engine's sound for the lines that need the most of it for their
// length fits the bound of what it may write, at the slowest and the fastest
// speaking rates.
TEST(voice_wav, the_engine_writes_less_than_the_bound_for_the_lines_that_need_the_most_sound)
{
    ASSERT_TRUE(engine_installed()) << "Open JTalk is missing: scripts/setup.sh installs it";
    const engine_settings slowest{"/usr/bin/open_jtalk", default_dictionary, default_voice_file, "0.5"};
    const long_line_case cases[] = {
        {"a long number", "7777777777777777", "0.5"},
        {"a long number, fast", "77777777777777777777", "2.0"},
        {"a sign read as a long word", "＠＠＠＠＠＠", "0.5"},
        {"one letter spelled out", "W", "0.5"},
        {"a sentence", "春が来て、庭の花が一斉に咲き始めた。", "0.5"},
    };
    for (const long_line_case& c : cases) {
        SCOPED_TRACE(c.what);
        engine_settings settings = slowest;
        settings.rate = c.rate;
        engine_process engine;
        ASSERT_TRUE(engine_begin(settings, engine));
        engine_give(engine, c.line);
        size_t bound = engine.most_bytes;
        engine_deadline unbounded;
        while (engine_follow(engine, unbounded, -1)) {
        }
        size_t written = engine.wav.size();
        std::vector<int16_t> samples;
        EXPECT_EQ(engine_end(engine, samples), engine_result::sound);
        EXPECT_FALSE(samples.empty());
        // Within the bound, and not so far within it that a runaway engine
        // would be let write for long: at most some fifty times the sound.
        EXPECT_LT(written, bound);
        EXPECT_GT(written * 50, bound) << written << " of " << bound;
    }
}

}  // namespace
