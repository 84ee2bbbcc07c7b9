// Clips of sampled sound through the same output as the beeper, captured through
// ALSA's file plugin.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "machine/host/sound/audio.h"
#include "machine/host/sound/sound.h"
#include "machine/machine.h"
#include "tests/host/audio_capture.h"
#include "tests/host/clips_played.h"

namespace {

std::vector<int16_t> sine(double hz, size_t count, size_t first_sample = 0)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * hz * (first_sample + i) / 48000)));
    return samples;
}

using clip_sound = audio_capture;

TEST_F(clip_sound, clips_play_one_after_another_without_a_gap_and_are_waited_for)
{
    // One 100 ms wave cut in two: back to back, the halves must give it whole.
    std::vector<int16_t> first = sine(500, 2400);
    std::vector<int16_t> second = sine(500, 2400, 2400);
    capture_to_wav();
    audio_start();
    auto queued = std::chrono::steady_clock::now();
    audio_play_clip(first.data(), first.size());
    audio_play_clip(second.data(), second.size());
    ASSERT_TRUE(wait_for_clips());
    auto waited = std::chrono::steady_clock::now() - queued;
    EXPECT_EQ(audio_clips_pending(), 0u);
    audio_shutdown();

    // The clips take their playing time: the device here takes all at once, so it
    // is the clock that paces them.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    std::vector<sound_run> runs = find_sound_runs(captured());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].tones.size(), 1u);
    EXPECT_NEAR(runs[0].tones[0].hz, 500, 1);
    EXPECT_NEAR(runs[0].end_ms - runs[0].start_ms, 100, 0.1);
    EXPECT_EQ(runs[0].irregular_half_cycles, 0);
}

TEST_F(clip_sound, a_clip_and_the_beeper_sound_together)
{
    std::vector<int16_t> level(9600, 5000);  // 200 ms of a steady offset
    capture_to_wav();
    audio_start();
    audio_play_clip(level.data(), level.size());
    sleep_ms(50);
    beeper_on(1000);
    sleep_ms(50);
    beeper_off();
    ASSERT_TRUE(wait_for_clips());
    audio_shutdown();

    wav_sound sound = captured();
    auto [low, high] = std::minmax_element(sound.samples.begin(), sound.samples.end());
    // The square swings about the clip's level: added, neither replaced nor cut.
    EXPECT_NEAR((*high + *low) / 2.0, 5000, 100);
    EXPECT_GT(*high - *low, 4000);
}

TEST_F(clip_sound, clearing_stops_the_clips_at_once)
{
    std::vector<int16_t> long_clip = sine(500, 48000);  // a second
    capture_to_wav();
    audio_start();
    auto queued = std::chrono::steady_clock::now();
    audio_play_clip(long_clip.data(), long_clip.size());
    audio_play_clip(long_clip.data(), long_clip.size());
    sleep_ms(100);
    audio_clear_clips();
    std::chrono::duration<double, std::milli> cleared = std::chrono::steady_clock::now() - queued;
    ASSERT_TRUE(wait_for_clips());
    sleep_ms(50);
    audio_shutdown();

    std::vector<sound_run> runs = find_sound_runs(captured());
    ASSERT_EQ(runs.size(), 1u);
    // Played from its queueing until the clearing, and no more than what the
    // device holds then (its cushion, half of its buffer, the clip's first
    // frames since the stream began) and the render thread's next period or
    // two after it.
    double cushion_ms = requested_buffer_us / 2 / 1000.0;
    EXPECT_LE(runs[0].end_ms - runs[0].start_ms, cleared.count() + cushion_ms + 6);
    EXPECT_GE(runs[0].end_ms - runs[0].start_ms, 50);
}

}  // namespace
