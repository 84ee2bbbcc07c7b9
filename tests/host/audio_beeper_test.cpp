// The beeper's real sound, captured through ALSA's file plugin while the test
// plays the program's own tone sequences with real waits.
#include <cmath>

#include "machine/host/host.h"
#include "machine/machine.h"
#include "tests/host/audio_capture.h"

namespace {

struct expected_tone {
    int hz;
    int ms;
};

int64_t now_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// The moments around one beeper call: the beeper stamps its event in between.
struct call_time {
    int64_t before_ns;
    int64_t after_ns;
};

// Plays tones as the program does and notes when each call was made. The sound
// must keep exactly these times, however long the waits really took (on a busy
// machine they overshoot, and a thread can be held up between two calls).
struct tone_player {
    std::vector<call_time> calls;  // each tone's start, then the end of the last

    void play(const std::vector<expected_tone>& tones)
    {
        for (const expected_tone& t : tones) {
            int64_t before = now_ns();
            beeper_on(static_cast<uint16_t>(t.hz));
            calls.push_back({before, now_ns()});
            sleep_ms(t.ms);
        }
    }
    void end_with(void (*silence)())
    {
        int64_t before = now_ns();
        silence();
        calls.push_back({before, now_ns()});
    }
    // The shortest and longest tone i can have been, in milliseconds.
    double shortest_ms(size_t i) const
    {
        return static_cast<double>(calls[i + 1].before_ns - calls[i].after_ns) / 1e6;
    }
    double longest_ms(size_t i) const
    {
        return static_cast<double>(calls[i + 1].after_ns - calls[i].before_ns) / 1e6;
    }
};

void speaker_reset()
{
    beeper_on(2000);
    beeper_off();
}

// Each tone within 1 % of the PC-98's pitch and as long as the program played it,
// to a few samples, one after the other with no break in the wave. (Measured
// against the calls' own times rather than the nominal lengths: the test's waits
// are real ones, and a loaded machine stretches them, as it would the program's.)
void expect_tones(const sound_run& run, const std::vector<expected_tone>& expected,
                  const tone_player& player)
{
    constexpr double tolerance_ms = 0.2;
    ASSERT_EQ(run.tones.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const tone& t = run.tones[i];
        SCOPED_TRACE("tone " + std::to_string(i) + " of " + std::to_string(expected[i].hz) + " Hz");
        EXPECT_NEAR(t.hz, pc98_pitch(expected[i].hz), 0.01 * expected[i].hz);
        EXPECT_GE(t.end_ms - t.start_ms, player.shortest_ms(i) - tolerance_ms);
        EXPECT_LE(t.end_ms - t.start_ms, player.longest_ms(i) + tolerance_ms);
    }
    EXPECT_EQ(run.irregular_half_cycles, 0);
}

using beeper_sound = audio_capture;

TEST_F(beeper_sound, error_beep_and_rising_phrase_sound_as_timed_and_the_resets_are_silent)
{
    const std::vector<expected_tone> beep = {{1200, 30}, {1300, 30}, {1200, 30}, {1300, 30},
        {1200, 30}, {1300, 30}, {1200, 30}, {1300, 30}, {1200, 30}, {1300, 30}};
    const std::vector<expected_tone> rising = {{880, 250}, {1175, 250}, {1480, 250}, {1760, 500}};
    tone_player beep_player;
    tone_player rising_player;
    capture_to_wav();
    audio_start();
    beep_player.play(beep);
    beep_player.end_with(speaker_reset);
    sleep_ms(100);
    // On its own, in silence, many times: an on-interval of a microsecond or so
    // would cross a sample's moment in about one reset of twenty. Some are held
    // up between their two calls, as a busy machine does now and then.
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 0) {
            beeper_on(2000);
            sleep_ms(1);
            beeper_off();
        } else {
            speaker_reset();
        }
        sleep_ms(1);
    }
    rising_player.play(rising);
    rising_player.end_with(beeper_off);
    sleep_ms(250);
    audio_shutdown();

    wav_sound sound = captured();
    std::vector<sound_run> runs = find_sound_runs(sound);
    // Nothing else is heard: not the resets, not a click.
    ASSERT_EQ(runs.size(), 2u);
    {
        SCOPED_TRACE("error beep");
        expect_tones(runs[0], beep, beep_player);
    }
    {
        SCOPED_TRACE("rising phrase");
        expect_tones(runs[1], rising, rising_player);
    }
    EXPECT_GE(runs[1].start_ms - runs[0].end_ms, 199.0);
    // The rest after the phrase is in the sound: the end plays out up to the
    // moment of the shutdown.
    EXPECT_GE(length_ms(sound) - runs[1].end_ms, 249.0);
}

TEST_F(beeper_sound, a_tone_still_sounding_ends_at_shutdown)
{
    tone_player player;
    capture_to_wav();
    audio_start();
    player.play({{1000, 100}});
    player.end_with(audio_shutdown);
    beeper_on(1000);  // after the end: ignored

    wav_sound sound = captured();
    std::vector<sound_run> runs = find_sound_runs(sound);
    ASSERT_EQ(runs.size(), 1u);
    expect_tones(runs[0], {{1000, 100}}, player);
    EXPECT_LT(length_ms(sound) - runs[0].end_ms, 5.0);
}

TEST_F(beeper_sound, silence_asked_for_by_a_signal_handler_holds_for_the_rest_of_the_run)
{
    capture_to_wav();
    audio_start();
    beeper_on(1000);
    sleep_ms(60);
    audio_silence_now();
    sleep_ms(40);
    beeper_on(1500);
    sleep_ms(40);
    audio_shutdown();

    std::vector<sound_run> runs = find_sound_runs(captured());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].tones.size(), 1u);
    EXPECT_NEAR(runs[0].tones[0].hz, 1000, 10);
    // Cut within a few milliseconds of the request, not played on.
    EXPECT_NEAR(runs[0].end_ms - runs[0].start_ms, 60, 6);
}

TEST_F(beeper_sound, a_second_run_in_one_process_opens_the_device_afresh)
{
    tone_player player;
    capture_to_wav();
    audio_start();
    audio_shutdown();
    audio_start();
    player.play({{1000, 50}});
    player.end_with(beeper_off);
    sleep_ms(10);
    audio_shutdown();

    std::vector<sound_run> runs = find_sound_runs(captured());
    ASSERT_EQ(runs.size(), 1u);
    expect_tones(runs[0], {{1000, 50}}, player);
}

}  // namespace
