// The beeper's real sound, captured through ALSA's file plugin while the test
// plays the program's own tone sequences with real waits.
#include <algorithm>
#include <cmath>

#include "machine/host/sound/sound.h"
#include "machine/host/system/signals.h"
#include "machine/machine.h"
#include "tests/host/audio_capture.h"

namespace {

struct expected_tone {
    int hz;
    double ms;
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
            timespec length{0, static_cast<long>(t.ms * 1e6)};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &length, nullptr);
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

// The sounds found, for a failure's message.
std::string describe(const std::vector<sound_run>& runs)
{
    std::string text;
    for (const sound_run& run : runs) {
        text += "sound at " + std::to_string(run.start_ms) + " ms to " + std::to_string(run.end_ms) + " ms:";
        for (const tone& t : run.tones)
            text += " " + std::to_string(static_cast<int>(t.hz)) + " Hz for "
                + std::to_string(t.end_ms - t.start_ms) + " ms,";
        text += "\n";
    }
    return text;
}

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
    // On its own, in silence, and now and then held up between its two calls for
    // a quarter of a millisecond (as a busy machine does), which makes its
    // on-interval a dozen samples long. The hold is a busy loop: a sleep can
    // last far longer on a loaded machine.
    std::vector<call_time> resets;
    for (int i = 0; i < 10; ++i) {
        int64_t before = now_ns();
        beeper_on(2000);
        for (int64_t until = now_ns() + (i % 3 == 0 ? 250'000 : 0); now_ns() < until;) {
        }
        beeper_off();
        resets.push_back({before, now_ns()});
        sleep_ms(10);
    }
    rising_player.play(rising);
    rising_player.end_with(beeper_off);
    sleep_ms(250);
    audio_shutdown();

    wav_sound sound = captured();
    std::vector<sound_run> all_runs = find_sound_runs(sound);
    ASSERT_FALSE(all_runs.empty());
    // A reset that the machine held up for a millisecond or more may sound for as
    // long as it was held, as the PC-98's would; the others must be silent.
    auto sound_ms = [&](int64_t ns) {
        return all_runs[0].start_ms + static_cast<double>(ns - beep_player.calls[0].before_ns) / 1e6;
    };
    std::vector<sound_run> runs;
    for (const sound_run& run : all_runs) {
        bool held_reset = std::any_of(resets.begin(), resets.end(), [&](const call_time& r) {
            return r.after_ns - r.before_ns >= 1'000'000 && run.start_ms >= sound_ms(r.before_ns) - 1
                && run.end_ms <= sound_ms(r.after_ns) + 1;
        });
        if (!held_reset)
            runs.push_back(run);
    }
    // Nothing else is heard: not the resets, not a click.
    ASSERT_EQ(runs.size(), 2u) << describe(all_runs);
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

TEST_F(beeper_sound, tones_of_uneven_lengths_keep_the_lengths_they_were_played_with)
{
    // Lengths that fall anywhere between the render thread's periods, so that an
    // event sounded at a period's edge instead of its own moment shows.
    const std::vector<expected_tone> tones = {{1000, 6.1}, {1500, 13.7}, {700, 9.3}, {2000, 21.9},
        {1200, 7.3}, {900, 17.1}, {1800, 11.9}, {600, 30.3}, {1400, 8.8}, {800, 15.4}};
    tone_player player;
    capture_to_wav();
    audio_start();
    player.play(tones);
    player.end_with(beeper_off);
    sleep_ms(20);
    audio_shutdown();

    std::vector<sound_run> runs = find_sound_runs(captured());
    ASSERT_EQ(runs.size(), 1u) << describe(runs);
    expect_tones(runs[0], tones, player);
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
    ASSERT_EQ(runs.size(), 1u) << describe(runs);
    expect_tones(runs[0], {{1000, 100}}, player);
    EXPECT_LT(length_ms(sound) - runs[0].end_ms, 5.0);
}

TEST_F(beeper_sound, silence_asked_for_by_a_signal_handler_holds_for_the_rest_of_the_run)
{
    tone_player player;
    capture_to_wav();
    audio_start();
    player.play({{1000, 60}});
    player.end_with(audio_silence_now);
    sleep_ms(40);
    beeper_on(1500);
    sleep_ms(40);
    audio_shutdown();

    std::vector<sound_run> runs = find_sound_runs(captured());
    ASSERT_EQ(runs.size(), 1u) << describe(runs);
    ASSERT_EQ(runs[0].tones.size(), 1u);
    EXPECT_NEAR(runs[0].tones[0].hz, 1000, 10);
    // Cut at the request, not played on: what was still on its way out (a few
    // milliseconds) is dropped too.
    EXPECT_LE(runs[0].end_ms - runs[0].start_ms, player.longest_ms(0) + 0.2);
    EXPECT_GE(runs[0].end_ms - runs[0].start_ms, 40);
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
