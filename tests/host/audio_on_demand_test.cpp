// The built program opens the audio device only once something is to sound: the
// usage screen's error beep is heard whole from its first tone, and a run whose
// only beeper calls are resets (one ends every run) never opens the device.
#include <filesystem>

#include "tests/host/audio_capture.h"
#include "tests/host/program_run.h"

namespace {

using audio_on_demand = audio_capture;

TEST_F(audio_on_demand, the_usage_screens_error_beep_sounds_whole_from_its_first_tone)
{
    capture_to_wav();
    program_result run = run_program({}, {}, "");
    ASSERT_EQ(run.status, 1) << run.errors;

    std::vector<sound_run> runs = find_sound_runs(captured());
    // The beep alone: the reset after it is silent.
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<tone>& tones = runs[0].tones;
    ASSERT_EQ(tones.size(), 10u);
    for (size_t i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE("tone " + std::to_string(i));
        EXPECT_NEAR(tones[i].hz, pc98_pitch(i % 2 == 0 ? 1200 : 1300), 12);
        // The first as long as the others: a device started late would cut it.
        // (A wait that wakes late on a loaded machine moves one tone's end by
        // as much; the chained deadlines keep the whole beep's length.)
        EXPECT_NEAR(tones[i].end_ms - tones[i].start_ms, 30.0, 8.0);
    }
    EXPECT_NEAR(runs[0].end_ms - runs[0].start_ms, 300.0, 8.0);
    EXPECT_EQ(runs[0].irregular_half_cycles, 0);
}

TEST_F(audio_on_demand, a_run_that_sounds_nothing_never_opens_the_device)
{
    capture_to_wav();
    scratch_directory scratch;
    write_whole_file(scratch.file("text.txt"), "one line\r\nand another\r\n");
    program_result run = run_program({"999", scratch.file("text.txt")}, {}, "\r");
    EXPECT_NE(run.errors.find("and another\r\n"), std::string::npos) << run.errors;
    // The file plugin creates its file when the device is opened.
    EXPECT_FALSE(std::filesystem::exists(wav_path));
}

}  // namespace
