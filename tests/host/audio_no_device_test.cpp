// Without a usable audio device the program goes on as before, in silence: no
// hang, and not a word on the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "machine/host/sound/sound.h"
#include "machine/host/system/signals.h"
#include "machine/machine.h"
#include "tests/host/audio_capture.h"
#include "tests/host/clips_played.h"

namespace {

// Everything the audio output does in a run, from start to end.
void whole_run()
{
    std::vector<int16_t> clip(960, 3000);
    audio_start();
    beeper_on(1200);
    sleep_ms(30);
    beeper_on(1300);
    sleep_ms(30);
    beeper_on(2000);
    beeper_off();
    audio_play_clip(clip.data(), clip.size());
    EXPECT_TRUE(wait_for_clips(1));
    EXPECT_TRUE(wait_for_clips());
    audio_clear_clips();
    audio_silence_now();
    audio_shutdown();
    beeper_on(1000);
    beeper_off();
}

using no_device = audio_capture;

TEST_F(no_device, the_audio_output_is_silent_and_says_nothing)
{
    const char* configs[] = {
        "",                                           // no default device at all
        "pcm.!default { type no_such_plugin }\n",     // a device whose plugin is missing
        "pcm.!default { type hw; card 29 }\n",        // a sound card that is not there
    };
    for (const char* config : configs) {
        SCOPED_TRACE(config);
        use_alsa_config(config);
        std::string said_path = (dir / "said.txt").string();
        int said = open(said_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(said, 0);
        fflush(nullptr);
        int saved_out = dup(STDOUT_FILENO);
        int saved_error = dup(STDERR_FILENO);
        dup2(said, STDOUT_FILENO);
        dup2(said, STDERR_FILENO);
        auto run = std::async(std::launch::async, whole_run);
        bool ended = run.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        fflush(nullptr);
        dup2(saved_out, STDOUT_FILENO);
        dup2(saved_error, STDERR_FILENO);
        close(saved_out);
        close(saved_error);
        close(said);
        if (!ended) {
            // The stuck thread cannot be got back: end here rather than hang.
            fprintf(stderr, "the audio output hung without a device\n");
            std::_Exit(1);
        }
        EXPECT_EQ(std::filesystem::file_size(said_path), 0u);
    }
}

}  // namespace
