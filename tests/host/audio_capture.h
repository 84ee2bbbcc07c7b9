// A test's own ALSA configuration, so that the host's audio output goes where the
// test can look at it: the "default" device becomes ALSA's file plugin writing a
// WAV (with its null device behind it, which takes everything at once), or a
// device that cannot be opened at all.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/host/wav_analysis.h"

class audio_capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkorn-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        wav_path = (dir / "capture.wav").string();
    }

    void TearDown() override
    {
        unsetenv("ALSA_CONFIG_PATH");
        std::filesystem::remove_all(dir);
    }

    // ALSA_CONFIG_PATH takes the place of the system's whole configuration, so
    // the text must stand on its own; it is read at the next open.
    void use_alsa_config(const std::string& text)
    {
        std::string path = (dir / "asound.conf").string();
        std::ofstream(path) << text;
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }

    void capture_to_wav()
    {
        use_alsa_config("pcm.!default { type file; slave.pcm { type null }; file \"" + wav_path
                        + "\"; format \"wav\" }\n");
    }

    wav_sound captured()
    {
        wav_sound sound;
        EXPECT_TRUE(read_wav(wav_path, sound)) << wav_path;
        EXPECT_EQ(sound.rate, 48000);
        return sound;
    }

    static double length_ms(const wav_sound& sound)
    {
        return 1000.0 * static_cast<double>(sound.samples.size()) / sound.rate;
    }

    std::filesystem::path dir;
    std::string wav_path;
};

// A real wait, as the program's own waits are: relative, so that their overshoot
// shows in the sound as it would in the program.
inline void sleep_ms(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
    }
}

// The pitch a PC-98 beeper gives for hz: its timer's clock over a whole divisor.
inline double pc98_pitch(int hz)
{
    return 2457600.0 / (2457600 / hz);
}
