// Reading aloud as it is used day to day, on the built program with the real
// engine: on a machine without a sound card, with the sound kept in a WAV file,
// and held by a pause.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/host/program_run.h"
#include "tests/host/voice_session.h"
#include "tests/host/wav_analysis.h"

namespace {

// Sentences without commas, each on a line of its own: one stretch of sound each.
const std::vector<std::string> sentences = {"春が来た。", "花が咲いた。", "鳥が歌った。", "風が吹いた。"};
const std::string continue_prompt = "(END = ESC)";
const std::string no_device_notice = "no sound device could be opened";
const std::string no_card_config = "pcm.!default { type hw; card 29 }\n";

std::string lines_of(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& p : parts)
        all += p + "\n";
    return all;
}

double voice_seconds_of(const std::vector<std::string>& parts)
{
    double all = 0;
    for (const std::string& p : parts)
        all += engine_voice_seconds(p);
    return all;
}

// The header of a 16-bit mono PCM WAV at 48 kHz, read as it stands: its data
// size must be what the file holds after it, so that any player takes it whole.
struct wav_header_check {
    bool whole = false;
    double seconds = 0;
};

wav_header_check check_header(const std::string& path)
{
    std::string bytes = read_whole_file(path);
    wav_header_check c;
    if (bytes.size() < 44)
        return c;
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    uint32_t data = le(40, 4);
    c.whole = bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 8, "WAVEfmt ") == 0 && le(20, 2) == 1
        && le(22, 2) == 1 && le(24, 4) == 48000 && le(34, 2) == 16 && bytes.compare(36, 4, "data") == 0
        && le(4, 4) == 36 + data && data == bytes.size() - 44;
    c.seconds = data / 2 / 48000.0;
    return c;
}

// The stretches of sound in a WAV file, in seconds from its start, told as the
// sound captured is told (voice_session::sounds): samples louder than 400,
// silences shorter than join bridged.
std::vector<sound_span> spans_in(const wav_sound& sound, double join = 0.3)
{
    std::vector<sound_span> spans;
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        if (std::abs(sound.samples[i]) <= 400)
            continue;
        double t = static_cast<double>(i) / sound.rate;
        if (!spans.empty() && t - spans.back().end <= join)
            spans.back().end = t;
        else
            spans.push_back({t, t});
    }
    return spans;
}

class voice_everyday : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_installed()) << "Open JTalk is missing: scripts/setup.sh installs it"; }
};

TEST_F(voice_everyday, without_a_sound_device_the_readme_command_reads_at_the_voices_pace_and_says_so_first)
{
    struct device_case {
        const char* what;
        std::vector<std::string> arguments;
    };
    const device_case cases[] = {
        {"the README's first command", {"15T", "/D。^　", std::string(VELKORN_SOURCE_DIR) + "/samples/sample.txt"}},
        {"a text of four sentences", {"15", "text.txt"}},
    };
    for (const device_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_session s;
        std::ofstream(s.file("no_card.conf")) << no_card_config;
        std::ofstream(s.file("text.txt")) << cp932_of(lines_of(sentences));
        s.start(c.arguments, {"ALSA_CONFIG_PATH=" + s.file("no_card.conf")});
        double told = s.when_shown(no_device_notice, 30);
        double prompted = s.when_shown(start_prompt, 30);
        ASSERT_GT(told, 0) << s.shown();
        ASSERT_GT(prompted, 0) << s.shown();
        EXPECT_LE(told, prompted);
        std::string shown = s.shown();
        // One sentence, which says where the sound can go instead.
        size_t notice_at = shown.find(no_device_notice);
        std::string notice = shown.substr(notice_at, shown.find('\n', notice_at) - notice_at);
        EXPECT_NE(notice.find("VELKORN_SOUND_FILE"), std::string::npos) << notice;
        EXPECT_EQ(notice.find("。"), std::string::npos) << notice;
        // The notice is still read, unheard, while the prompt waits; Return starts.
        s.type("\r");
        double started = s.now();
        if (c.arguments[1] == "text.txt") {
            // The display keeps to the unheard voice: one sentence ahead, and the
            // run ends once the last one has been said.
            double third = s.when_shown(sentences[2], 60);
            ASSERT_GT(third, 0) << s.shown();
            EXPECT_GT(third - started, 0.9 * engine_voice_seconds(sentences[0]));
            EXPECT_EQ(s.wait_exit(60), 1);
            EXPECT_GT(s.now() - started, 0.9 * voice_seconds_of(sentences));
        } else {
            ASSERT_GT(s.when_shown("灯台の朗読会", 30), 0) << s.shown();
            s.type("\x1B");
            EXPECT_EQ(s.wait_exit(10), 1);
        }
        EXPECT_TRUE(s.sounds().empty());
    }
}

TEST(sound_file, a_path_that_cannot_be_written_is_named_before_anything_is_shown)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), "text\n");
    mkdir(dir.file("directory").c_str(), 0700);
    mkfifo(dir.file("fifo").c_str(), 0600);
    const char* paths[] = {"directory", "missing/sound.wav", "fifo", "/dev/null"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        program_result r = run_program({"15", "text.txt"}, {std::string("VELKORN_SOUND_FILE=") + path}, "\r",
                                       dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors.rfind(std::string("velkorn: VELKORN_SOUND_FILE is ") + path + ", which ", 0), 0u)
            << r.errors;
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
    }
}

TEST(sound_file, the_beepers_tones_are_kept_without_a_sound_device)
{
    scratch_directory dir;
    write_whole_file(dir.file("no_card.conf"), no_card_config);
    // A minutes argument of 0 is refused with the error beep: five pairs of
    // 30 ms tones at 1200 and 1300 Hz.
    program_result r = run_program({"0", "text.txt"},
                                   {"ALSA_CONFIG_PATH=" + dir.file("no_card.conf"),
                                    "VELKORN_SOUND_FILE=" + dir.file("beep.wav")},
                                   "");
    EXPECT_EQ(r.status, 1);
    wav_header_check header = check_header(dir.file("beep.wav"));
    EXPECT_TRUE(header.whole);
    wav_sound sound;
    ASSERT_TRUE(read_wav(dir.file("beep.wav"), sound));
    std::vector<sound_run> runs = find_sound_runs(sound);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].end_ms - runs[0].start_ms, 300, 3);
    ASSERT_EQ(runs[0].tones.size(), 10u);
    for (size_t i = 0; i < runs[0].tones.size(); ++i)
        EXPECT_NEAR(runs[0].tones[i].hz, i % 2 == 0 ? 1200 : 1300, 5) << i;
    EXPECT_GE(header.seconds * 1000, runs[0].end_ms);
}

struct end_case {
    const char* what;
    const char* key;  // typed to end it, or null
    int signal;       // sent to end it, or 0
    int status;
};

TEST_F(voice_everyday, the_sound_file_holds_what_was_heard_in_step_and_is_whole_after_every_end)
{
    const end_case cases[] = {
        {"the end of the text", nullptr, 0, 1},
        {"Escape", "\x1B", 0, 1},
        {"Ctrl-C", "\x03", 0, 128 + SIGINT},
        {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_session s;
        std::ofstream(s.file("text.txt")) << cp932_of(lines_of(sentences));
        std::string wav = s.file("kept.wav");
        s.start({"15", "text.txt"}, {"VELKORN_SOUND_FILE=" + wav});
        ASSERT_GT(prompt_after_notice(s), 0);
        s.type("\r");
        if (c.key == nullptr && c.signal == 0) {
            EXPECT_EQ(s.wait_exit(60), c.status);
        } else {
            ASSERT_GT(s.when_shown(sentences[2], 30), 0);
            if (c.key != nullptr)
                s.type(c.key);
            else
                s.send_signal(c.signal);
            EXPECT_EQ(s.wait_exit(10), c.status);
        }
        double ended = s.now();
        wav_header_check header = check_header(wav);
        EXPECT_TRUE(header.whole);
        wav_sound sound;
        ASSERT_TRUE(read_wav(wav, sound));
        std::vector<sound_span> kept = spans_in(sound);
        std::vector<sound_span> heard = s.sounds();
        ASSERT_FALSE(heard.empty());
        // What was heard is in the file at the moments it was heard. The file's
        // time begins with the program's, a few milliseconds after the session's,
        // and the device is heard some 50 ms after the moment a frame stands for
        // (its period, the lead of silence, the guard): one offset for all.
        ASSERT_EQ(kept.size(), heard.size());
        double offset = kept[0].start - heard[0].start;
        EXPECT_TRUE(offset > -0.15 && offset < 0.02) << offset;
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_NEAR(kept[i].start - heard[i].start, offset, 0.05) << i;
            EXPECT_NEAR(kept[i].end - heard[i].end, offset, 0.05) << i;
        }
        EXPECT_GE(header.seconds, kept.back().end);
        // A normal end keeps the run's time to its end.
        if (c.signal == 0 && c.key == nullptr) {
            EXPECT_NEAR(header.seconds, ended, 0.3);
        }
        EXPECT_LE(header.seconds, ended + 0.1);
    }
}

// How alike two stretches of samples are, at the best shift of a few samples.
double likeness(const std::vector<int16_t>& samples, size_t a, size_t b, size_t count)
{
    double best = 0;
    for (int shift = -2; shift <= 2; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < count; ++i) {
            double x = samples[a + i];
            double y = samples[b + i + shift];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// The first loud sample heard at t or later.
size_t first_loud_sample(voice_session& s, const std::vector<int16_t>& samples, double t)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 1000 && s.sample_time(i) >= t)
            return i;
    return samples.size();
}

TEST_F(voice_everyday, space_holds_the_reading_and_again_goes_on_from_the_start_of_the_sentence_cut)
{
    voice_session s;
    std::ofstream(s.file("text.txt")) << cp932_of(lines_of(sentences));
    std::string clock = s.file("clock");
    std::ofstream(clock) << "+0\n";
    // The clock jumps by two minutes while the reading is held: with one minute
    // to read, the time-up pause would come at the next line end if the time
    // held counted. (The clock file is read at most once a second; see the
    // time-up test of reading aloud.)
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string shifter = clock_shifter();
    ASSERT_FALSE(shifter.empty()) << "libfaketime is missing: scripts/setup.sh installs it";
    s.start({"1", "text.txt"}, {"LD_PRELOAD=" + shifter, "FAKETIME_TIMESTAMP_FILE=" + clock, "FAKETIME_CACHE_DURATION=1",
                                std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"});
    ASSERT_GT(prompt_after_notice(s, 1), 0);
    s.type("\r");
    double started = s.now();
    double first_sound = s.when_sound_from(started, 30, 0.3);
    ASSERT_GT(first_sound, 0);
    s.type(" ");
    double held = s.now();
    // Silent within a moment; nothing more is heard or shown while held.
    std::ofstream(clock + ".new") << "+120\n";
    std::rename((clock + ".new").c_str(), clock.c_str());
    s.pause(2.5);
    std::string shown_while_held = s.shown();
    double resumed = s.now();
    s.type(" ");
    EXPECT_EQ(s.wait_exit(60), 1);
    std::vector<sound_span> heard = s.sounds();
    std::vector<sound_span> read_before;  // the text's sentences heard before the second Space
    for (const sound_span& h : heard)
        if (h.start > started && h.start < resumed)
            read_before.push_back(h);
    ASSERT_FALSE(read_before.empty());
    ASSERT_LE(read_before.size(), sentences.size());
    EXPECT_LT(read_before.back().end, held + 0.3) << "the voice went on after Space";
    // The display runs one sentence ahead of the voice, and no further.
    if (read_before.size() + 1 < sentences.size()) {
        EXPECT_EQ(shown_while_held.find(sentences[read_before.size() + 1]), std::string::npos)
            << "the display went on while held";
    }
    EXPECT_NE(s.shown().find(sentences[3]), std::string::npos);
    // The time held is no reading time: the text is read to its end without a
    // time-up pause.
    EXPECT_EQ(s.shown().find(continue_prompt), std::string::npos);
    // The voice goes on from the start of the sentence that was cut: the sound
    // after the second Space begins as that sentence began.
    std::vector<int16_t> samples = s.samples();
    size_t cut = first_loud_sample(s, samples, read_before.back().start - 0.01);
    size_t again = first_loud_sample(s, samples, resumed);
    constexpr size_t compared = 9600;  // 0.2 s
    ASSERT_LT(again + compared + 2, samples.size());
    EXPECT_GT(likeness(samples, cut, again, compared), 0.95);
    // And all from there on is heard after the pause, no more and no less: the
    // sentences from the one cut, the shortest of which lasts over half a second.
    double after = 0;
    for (const sound_span& h : heard)
        if (h.start >= resumed)
            after += h.end - h.start;
    std::vector<std::string> from_cut(sentences.begin() + static_cast<long>(read_before.size()) - 1, sentences.end());
    EXPECT_NEAR(after, voice_seconds_of(from_cut), 0.2);
}

TEST_F(voice_everyday, escape_while_held_ends_the_run_and_nothing_more_is_heard)
{
    voice_session s;
    std::ofstream(s.file("text.txt")) << cp932_of(lines_of(sentences));
    s.start({"15", "text.txt"});
    ASSERT_GT(prompt_after_notice(s), 0);
    s.type("\r");
    double started = s.now();
    ASSERT_GT(s.when_sound_from(started, 30, 0.3), 0);
    s.type(" ");
    double held = s.now();
    // Other keys are taken and dropped while held; Escape ends the run.
    s.type("x");
    s.pause(0.5);
    s.type("\x1B");
    EXPECT_EQ(s.wait_exit(10), 1);
    size_t read = 0;  // the text's sentences begun before Space
    double last_end = 0;
    for (const sound_span& h : s.sounds())
        if (h.start > started) {
            ++read;
            last_end = h.end;
        }
    ASSERT_GT(read, 0u);
    EXPECT_LT(last_end, held + 0.3);
    // The display, one sentence ahead of the voice, went no further.
    if (read + 1 < sentences.size()) {
        EXPECT_EQ(s.shown().find(sentences[read + 1]), std::string::npos);
    }
}

}  // namespace
