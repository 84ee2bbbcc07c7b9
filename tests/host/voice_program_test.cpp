// Reading aloud in the built program, with the real engine: what is heard, in
// what order with what is shown, and how it ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <ctime>
#include <set>
#include <sstream>

#include "machine/host/voice/voice_cues.h"
#include "machine/host/voice/voice_settings.h"
#include "tests/host/program_run.h"
#include "tests/host/voice_session.h"

namespace {

const std::string continue_prompt = "(END = ESC)";

// Sentences without commas, so that each is one stretch of sound.
const std::vector<std::string> sentences = {"春が来た。", "花が咲いた。", "鳥が歌った。", "風が吹いた。"};
// The same, hard-wrapped mid-word as a text file often is.
const std::string wrapped_sentences = "春が来\nた。花が咲\nいた。鳥が歌\nった。風が吹いた。\n";
// Where each of them begins on the screen.
const std::vector<std::string> sentence_starts = {"春が来", "花が咲", "鳥が歌", "風が吹"};
// What the engine is given at start to try it.
const std::string trial_line = "あ";
const std::string restore_sequence = "\x1B[m\x1B[?25h";

// An engine that records each line it is given in heard.txt, then has the real
// engine read it; before that, shell lines of its own (to hang, say). One started
// ahead that the run's end leaves unused is given none, and records nothing.
std::string recording_engine(const voice_session& s, const std::string& before = "")
{
    std::string path = s.file("engine.sh");
    std::ofstream(path) << "#!/bin/sh\nIFS= read -r line || [ -n \"$line\" ] || exit 0\nprintf '%s\\n' \"$line\" >> '" << s.file("heard.txt") << "'\n"
                        << before << "printf '%s\\n' \"$line\" | exec /usr/bin/open_jtalk \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& p : parts)
        all += p;
    return all;
}

std::string listed(const std::vector<sound_span>& spans)
{
    std::string text;
    char one[64];
    for (const sound_span& s : spans) {
        std::snprintf(one, sizeof one, " %.3f-%.3f", s.start, s.end);
        text += one;
    }
    return text;
}

// The stretches that begin after t. A click of a few samples is no speech: the
// beeper's silent reset can give one when the clock is slowed by libfaketime.
std::vector<sound_span> spans_after(const std::vector<sound_span>& spans, double t)
{
    std::vector<sound_span> after;
    for (const sound_span& s : spans)
        if (s.start >= t && s.end - s.start > 0.02)
            after.push_back(s);
    return after;
}

class voice_program : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_installed()) << "Open JTalk is missing: scripts/setup.sh installs it"; }

    // Starts the program and waits for the start prompt and its notice heard;
    // false when they never came.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        session.start(arguments, environment);
        prompt_shown = prompt_after_notice(session);
        return prompt_shown > 0;
    }

    voice_session session;
    double prompt_shown = -1;
};

TEST_F(voice_program, the_notice_is_heard_before_the_first_key_and_the_start_screen_is_not)
{
    std::ofstream(session.file("text.txt")) << cp932_of(joined(sentences));
    ASSERT_TRUE(start({"15", "text.txt"}));
    std::vector<sound_span> heard = session.sounds();
    ASSERT_FALSE(heard.empty());
    // The banner and the prompt, drawn on the screen itself, add nothing to the
    // notice's own reading; the prompt does not wait for it.
    double expected = notice_seconds(15);
    EXPECT_NEAR(heard.back().end - heard.front().start, expected, 0.1 * expected);
    EXPECT_LT(prompt_shown, heard.back().end);
    session.type("\x1B");
    EXPECT_EQ(session.wait_exit(10), 1);
    ASSERT_TRUE(session.all_received(5));
    EXPECT_EQ(session.sounds().size(), heard.size());
}

// Waits at most timeout seconds for a file to be there.
bool appears(const std::string& path, double timeout)
{
    for (double waited = 0; waited < timeout; waited += 0.01) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        voice_session::pause(0.01);
    }
    return false;
}

// An engine that makes the notice only once notice_gate is there and the text
// only once text_gate is, and says when it has been given the notice.
std::string gated_engine(const voice_session& s)
{
    std::string path = s.file("engine.sh");
    std::ofstream(path) << "#!/bin/sh\nline=$(head -n 1)\ncase \"$line\" in\n"
                        << "*ﾘﾀｰﾝ*) : > '" << s.file("making") << "'; until [ -e '" << s.file("notice_gate")
                        << "' ]; do sleep 0.01; done;;\n"
                        << "*春*) until [ -e '" << s.file("text_gate") << "' ]; do sleep 0.01; done;;\n"
                        << "esac\nprintf '%s\\n' \"$line\" | exec /usr/bin/open_jtalk \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

struct start_key_case {
    const char* what;
    const char* keys;
    bool cuts;  // the notice falls silent at the key and the run starts at once
};

TEST_F(voice_program, the_start_prompt_is_drawn_before_the_notice_is_heard_and_return_during_it_starts_at_once)
{
    const start_key_case cases[] = {
        {"Return", "\r", true},
        // Any other key starts the run as it does at the prompt, once the
        // notice that says which key to press has been heard.
        {"space", " ", false},
        {"an arrow, which begins as Escape does", "\x1B[A", false},
    };
    for (const start_key_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_session s;
        std::ofstream(s.file("text.txt")) << cp932_of(sentences[0] + "\n");
        s.start({"15", "text.txt"}, {"VELKORN_JTALK=" + gated_engine(s)});
        ASSERT_TRUE(appears(s.file("making"), 30));
        // The notice cannot have been made yet, and the prompt is on the screen.
        ASSERT_GT(s.when_shown(start_prompt, 30), 0);
        EXPECT_TRUE(s.sounds().empty());
        EXPECT_EQ(s.when_shown(sentences[0], 0), -1);

        std::ofstream(s.file("notice_gate")).put('\n');
        // Half a second into the notice, which goes on for seconds.
        double heard_from = s.when_sound_from(0, 30, 0.5);
        ASSERT_GT(heard_from, 0);
        double pressed = s.now();
        s.type(c.keys);
        // The text's sound is held back by its gate until the checks are done:
        // all heard until then is the notice.
        double text_shown;
        if (c.cuts) {
            text_shown = s.when_shown(sentences[0], 30);
            ASSERT_GT(text_shown, 0);
            EXPECT_LT(text_shown - pressed, 0.3);
            while (s.captured_until() < pressed + 0.4 && s.now() < pressed + 10)
                s.pause(0.01);
            std::vector<sound_span> spans = s.sounds(0.05);
            ASSERT_FALSE(spans.empty());
            EXPECT_LT(spans.back().end - pressed, 0.3) << "heard:" << listed(spans);
        } else {
            double notice_end = s.when_heard_for(0.9 * notice_seconds(15), 30);
            ASSERT_GT(notice_end, 0);
            EXPECT_NEAR(notice_end - heard_from, notice_seconds(15), 0.1 * notice_seconds(15));
            text_shown = s.when_shown(sentences[0], 30);
            ASSERT_GT(text_shown, 0);
            EXPECT_GT(text_shown, notice_end);
        }
        std::ofstream(s.file("text_gate")).put('\n');
        // The text is read, and the run ends after it.
        EXPECT_GT(s.when_sound_from(std::max(pressed, text_shown), 30, 0, 0.05), 0);
        EXPECT_EQ(s.wait_exit(30), 1);
    }
}

TEST_F(voice_program, a_wrapped_text_is_read_sentence_by_sentence_with_the_display_one_sentence_ahead)
{
    std::ofstream(session.file("text.txt")) << cp932_of(wrapped_sentences);
    // The notice has been heard to its end and the capture gone on quiet for
    // longer than the silences sounds() bridges: the text's sound stands apart.
    ASSERT_TRUE(start({"15", "text.txt"}));
    double key = session.now();
    session.type("\r");
    ASSERT_EQ(session.wait_exit(60), 1);
    std::vector<sound_span> heard = spans_after(session.sounds(), key);
    ASSERT_EQ(heard.size(), sentences.size()) << "heard:" << listed(heard);
    // Each sentence as the engine says it, with the silence set after a
    // sentence's end between them: no more waiting than that.
    double expected = 0;
    for (const std::string& sentence : sentences)
        expected += engine_voice_seconds(sentence);
    expected += static_cast<double>(sentences.size() - 1) * (tail_margin_ms + rest_after_stop_ms + lead_margin_ms) / 1000;
    EXPECT_NEAR(heard.back().end - heard.front().start, expected, 0.15 * expected);
    for (size_t k = 0; k < sentences.size(); ++k) {
        double shown = session.when_shown(sentence_starts[k], 0);
        ASSERT_GT(shown, 0) << sentences[k];
        // Sentence k is shown while the one before it is heard: after the one
        // before that has ended, and before the one before it has.
        if (k >= 2) {
            EXPECT_GE(shown, heard[k - 2].end) << sentences[k];
        }
        if (k >= 1) {
            EXPECT_LE(shown, heard[k - 1].end) << sentences[k];
        }
    }
}

TEST_F(voice_program, the_engine_is_given_whole_sentences_and_each_paragraph_end_cuts)
{
    std::string engine = recording_engine(session);
    std::ofstream(session.file("text.txt")) << cp932_of(
        "　春が来て、庭の花が一斉に咲き始めたので、私たち\n"
        "は朝早くから外に出た。鳥も歌っ\n"
        "ていた。\n"
        "　これは Debian GNU/Linux の話\n"
        "です。\n"
        "\n"
        "空行の後の段落は、ここから次\n"
        "の行へ続きます。\n"
        "    字下げが深い段落です。\n");
    ASSERT_TRUE(start({"15", "text.txt"}, {"VELKORN_JTALK=" + engine}));
    session.type("\r");
    ASSERT_EQ(session.wait_exit(60), 1);
    std::vector<std::string> expected = {
        trial_line,
        // The blank at the start of its line is no word; the engine is given
        // the comma it pauses at for the others.
        "15ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ、ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ、ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ",
        // The start key begins from quiet: the long first sentence is said in
        // two, at its first comma.
        "春が来て、",
        "庭の花が一斉に咲き始めたので、私たちは朝早くから外に出た。",
        "鳥も歌っていた。",
        "これはデビアン、グヌーリナックスの話です。",
        "空行の後の段落は、ここから次のギョーへ続きます。",  // 行 of a text is ぎょう
        "字下げが深い段落です。",
    };
    // Engines work side by side, so their lines may reach the file in either
    // order; the order heard is the next test's.
    std::vector<std::string> given = lines_of(read_whole_file(session.file("heard.txt")));
    std::sort(given.begin(), given.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(given, expected);
}

// The engine for the next sentence is started before it is shown, and none, at
// work or waiting, outlives the run.
TEST_F(voice_program, engines_wait_loaded_for_the_next_sentence_and_none_outlives_the_run)
{
    std::string log = session.file("engines.txt");
    std::string engine = session.file("engine.sh");
    std::ofstream(engine) << "#!/bin/sh\necho \"started $$\" >> '" << log << "'\nIFS= read -r line || exit 0\n"
                          << "echo \"given $$ $line\" >> '" << log << "'\n"
                          << "printf '%s\\n' \"$line\" | exec /usr/bin/open_jtalk \"$@\"\n";
    chmod(engine.c_str(), 0755);
    std::ofstream(session.file("text.txt")) << cp932_of("花が咲いた。\n");
    ASSERT_TRUE(start({"15", "text.txt"}, {"VELKORN_JTALK=" + engine}));
    // The notice heard, an engine is started and left waiting for the text.
    std::set<std::string> waiting;
    for (double until = session.now() + 10; waiting.empty() && session.now() < until;) {
        for (const std::string& line : lines_of(read_whole_file(log))) {
            std::istringstream words(line);
            std::string what, pid;
            words >> what >> pid;
            if (what == "started")
                waiting.insert(pid);
            else
                waiting.erase(pid);
        }
        if (waiting.empty())
            session.pause(0.01);
    }
    ASSERT_FALSE(waiting.empty()) << read_whole_file(log);
    session.type("\r");
    ASSERT_EQ(session.wait_exit(30), 1);
    std::set<std::string> started;
    std::string first_given;
    for (const std::string& line : lines_of(read_whole_file(log))) {
        std::istringstream words(line);
        std::string what, pid, text;
        words >> what >> pid >> text;
        if (what == "started")
            started.insert(pid);
        else if (text == "花が咲いた。")
            first_given = pid;
    }
    EXPECT_EQ(waiting.count(first_given), 1u) << "the text went to an engine started after the key:\n"
                                               << read_whole_file(log);
    // An engine's parent ended: it is gone once the system has reaped it.
    for (const std::string& pid : started) {
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            gone = kill(std::stoi(pid), 0) != 0;
            if (!gone)
                session.pause(0.01);
        }
        EXPECT_TRUE(gone) << "engine " << pid << " outlived the run";
    }
}

TEST_F(voice_program, escape_while_reading_ends_the_run_at_once_and_shows_nothing_more)
{
    std::ofstream(session.file("text.txt")) << cp932_of(
        "長い文がここから始まり、ゆっくりと読み上げられていくあいだに、聞き手は途中で読むのをやめたくなる。\n"
        "最後の文。\n");
    ASSERT_TRUE(start({"15", "text.txt"}));
    double key = session.now();
    session.type("\r");
    // A second and a half into the long sentence.
    ASSERT_GT(session.when_sound_from(key, 10, 1.5), 0);
    double pressed = session.now();
    session.type("\x1B");
    EXPECT_EQ(session.wait_exit(10), 1);
    ASSERT_TRUE(session.all_received(5));
    std::vector<sound_span> spans = spans_after(session.sounds(0.05), key);
    ASSERT_FALSE(spans.empty());
    // The sentence goes on for seconds more when nothing stops it.
    EXPECT_LT(spans.back().end - pressed, 0.3) << "heard:" << listed(spans);
    EXPECT_EQ(session.when_shown("最後の文", 0), -1);
    std::string shown = session.shown();
    ASSERT_GE(shown.size(), restore_sequence.size());
    EXPECT_EQ(shown.substr(shown.size() - restore_sequence.size()), restore_sequence);
}

// What the program says after the run when the engine gave no sound for some
// sentences, whatever it did instead.
std::string skipped_notice(int count)
{
    return "the speech engine gave no sound for " + std::to_string(count)
        + (count == 1 ? " sentence, which was" : " sentences, which were")
        + " skipped (it could not be started, failed, took over 10 s, or wrote far more than a sentence's sound).";
}

// The shell lines of a WAV header of 16-bit mono PCM that claims 1 Hz, and 40 KB
// of loud samples.
const char wav_at_one_hz[] =
    "printf 'RIFF\\144\\234\\0\\0WAVEfmt \\20\\0\\0\\0\\1\\0\\1\\0\\1\\0\\0\\0\\2\\0\\0\\0\\2\\0\\20\\0"
    "data\\100\\234\\0\\0'; head -c 40000 /dev/zero | tr '\\0' '\\177'";

struct failing_engine_case {
    const char* what;
    std::string instead;  // the wrapper's shell lines before the engine's reading
    std::string text;
    size_t heard;         // sentences heard
    int skipped;          // sentences skipped, and said so once after the run
};

// Runs each case's text with its wrapper around the engine: the sentences heard
// after the start key, and the one notice after the run of those skipped.
void expect_each_run_goes_on(const std::vector<failing_engine_case>& cases)
{
    for (const failing_engine_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_session s;
        std::ofstream(s.file("text.txt")) << cp932_of(c.text);
        s.start({"15", "text.txt"}, {"VELKORN_JTALK=" + recording_engine(s, c.instead)});
        ASSERT_GT(prompt_after_notice(s), 0);
        double key = s.now();
        s.type("\r");
        ASSERT_EQ(s.wait_exit(40), 1);
        ASSERT_TRUE(s.all_received(5));
        EXPECT_EQ(spans_after(s.sounds(), key).size(), c.heard) << "heard:" << listed(s.sounds());
        std::string notice = skipped_notice(c.skipped);
        if (c.skipped > 0) {
            EXPECT_GT(s.when_shown(notice, 0), 0);
        }
        std::string shown = s.shown();
        EXPECT_EQ(shown.find("sentence, which was skipped") == std::string::npos
                      && shown.find("sentences, which were skipped") == std::string::npos,
                  c.skipped == 0)
            << shown;
        size_t at = shown.find(notice);
        if (at != std::string::npos) {
            EXPECT_EQ(shown.find(notice, at + 1), std::string::npos);
        }
    }
}

const std::string three_sentences = "一つ目の文。猫の文。三つ目の文。\n";

// The wrapper's shell lines for a sentence with 猫 in it.
std::string on_cat(const std::string& lines)
{
    return "case \"$line\" in *猫*) " + lines + ";; esac\n";
}

TEST_F(voice_program, an_engine_that_hangs_is_ended_and_the_run_goes_on)
{
    expect_each_run_goes_on({
        // Sleeping in its place, as an engine stuck on a sentence would.
        {"on a sentence", on_cat("exec sleep 1000"), three_sentences, 2, 1},
        // Its sound is whole: it is kept.
        {"once it has written all its sound",
         "printf '%s\\n' \"$line\" | /usr/bin/open_jtalk \"$@\"\nexec >&-\nexec sleep 1000\n", three_sentences, 3, 0},
    });
}

TEST_F(voice_program, an_engine_that_fails_on_a_sentence_is_ended_and_the_run_goes_on)
{
    expect_each_run_goes_on({
        {"crashes on a word", on_cat("kill -SEGV $$"), "一つ目の文。猫の文。三つ目の文。猫が来た。五つ目の文。\n", 3, 2},
        {"ends without a WAV", on_cat("exit 0"), three_sentences, 2, 1},
        {"writes without end", on_cat("exec cat /dev/zero"), three_sentences, 2, 1},
        {"writes a WAV that claims 1 Hz", on_cat(std::string(wav_at_one_hz) + "; exit 0"), three_sentences, 2, 1},
        {"makes the sound at a rate it was not asked for",
         on_cat("printf '%s\\n' \"$line\" | exec /usr/bin/open_jtalk \"$@\" -s 8000"), three_sentences, 2, 1},
        // The engine's own answer to a line with nothing to say is no failure.
        {"has nothing to say for a rule", "", "一つ目の文。\n\n━━━━━━━━\n\n三つ目の文。\n", 2, 0},
    });
}

// The count the notice after the run gives, 0 when there is none.
int skipped_count(const std::string& shown)
{
    const std::string before = "the speech engine gave no sound for ";
    size_t at = shown.find(before);
    return at == std::string::npos ? 0 : std::atoi(shown.c_str() + at + before.size());
}

// The lowest descriptor the process does not have open.
int lowest_free_descriptor(pid_t process)
{
    for (int fd = 0;; ++fd) {
        struct stat status {};
        if (stat(("/proc/" + std::to_string(process) + "/fd/" + std::to_string(fd)).c_str(), &status) != 0)
            return fd;
    }
}

struct unstartable_engine_case {
    const char* what;
    const char* before;       // the wrapper's shell lines before the engine's reading
    bool descriptors_run_out; // once the text is open and read, none more can be opened
};

// The notice is itself one of the sentences that may be skipped; the text's
// file stays open while it is read, so that the program's own opens are done
// before the descriptors run out.
TEST_F(voice_program, an_engine_that_cannot_be_started_leaves_its_sentence_counted)
{
    const unstartable_engine_case cases[] = {
        // Every start after the one at start fails (as posix_spawn does without
        // memory to spare): no word after the trial is heard.
        {"the engine gone after the trial at start", "mv \"$0\" \"$0.gone\"\n", false},
        // The engines started ahead hold some; how many sentences are heard then
        // depends on when each engine ends, that none is lost without a word does not.
        {"no descriptor to spare", "", true},
    };
    for (const unstartable_engine_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_session s;
        std::ofstream(s.file("text.txt")) << cp932_of("一つ目の文。二つ目の文。三つ目の文。四つ目の文。五つ目の文。\n");
        s.start({"15", "text.txt"}, {"VELKORN_JTALK=" + recording_engine(s, c.before)});
        ASSERT_GT(s.when_shown(start_prompt, 30), 0) << s.shown();
        // Heard within the engine's bound and its own length, or not at all.
        bool notice_heard = s.when_heard_for(0.9 * notice_seconds(15), 10 + notice_seconds(15) + 5) > 0;
        double key = s.now();
        s.type("\r");
        if (c.descriptors_run_out) {
            ASSERT_GT(s.when_shown("一つ目の文", 30), 0);
            rlimit none_more{};
            none_more.rlim_cur = none_more.rlim_max = static_cast<rlim_t>(lowest_free_descriptor(s.program()));
            ASSERT_EQ(prlimit(s.program(), RLIMIT_NOFILE, &none_more, nullptr), 0);
        }
        ASSERT_EQ(s.wait_exit(60), 1);
        ASSERT_TRUE(s.all_received(5));
        size_t heard = spans_after(s.sounds(), key).size();
        int skipped = skipped_count(s.shown());
        EXPECT_EQ(heard + static_cast<size_t>(skipped), 5u + (notice_heard ? 0 : 1))
            << "heard:" << listed(s.sounds()) << "\n" << s.shown();
        // With no descriptor left, an engine's pipes cannot be made: the count
        // says what ran short.
        if (c.descriptors_run_out && skipped > 0)
            EXPECT_NE(s.shown().find("Engines could not be started: the program has run out of file descriptors"),
                      std::string::npos) << s.shown();
    }
}

struct cue_case {
    const char* option;  // as typed in a UTF-8 terminal
    paragraph_cue cue;
    std::string frames;  // what one paragraph sends to the speech device
};

std::string voice_set_frames()
{
    std::string text = "bu";
    for (int i = 0; i < 46; ++i)
        text += "*u";
    return "\x02\x81s2\x03\x02\x81m1\x03\x02\x81" + text + "\x03";
}

std::string plain_set_frames()
{
    std::string all;
    for (int i = 0; i < 4; ++i)
        all += "\x02\x84" "0001\x03";
    return all;
}

// Where the cue's own samples stand in the capture, one index per time heard.
std::vector<size_t> cue_positions(const std::vector<int16_t>& sound, const std::vector<int16_t>& cue)
{
    std::vector<size_t> at;
    size_t n = 2000;
    for (size_t i = 0; i + n <= sound.size(); ++i)
        if (std::equal(cue.begin(), cue.begin() + static_cast<long>(n), sound.begin() + static_cast<long>(i)))
            at.push_back(i);
    return at;
}

TEST_F(voice_program, each_paragraph_sounds_its_cue_after_it_has_been_read)
{
    const cue_case cases[] = {
        {"/D。^　", paragraph_cue::voice_set, voice_set_frames()},
        {"/d。^　", paragraph_cue::plain_set, plain_set_frames()},
    };
    for (const cue_case& c : cases) {
        SCOPED_TRACE(c.option);
        voice_session s;
        std::ofstream(s.file("text.txt")) << cp932_of("一つ目の段落です。\n　二つ目の段落です。\n　三つ目の段落です。\n");
        s.start({"15", c.option, "text.txt"}, {"VELKORN_SPEECH_DEVICE=" + s.file("device")});
        ASSERT_GT(prompt_after_notice(s), 0);
        double key = s.now();
        s.type("\r");
        ASSERT_EQ(s.wait_exit(60), 1);
        ASSERT_TRUE(s.all_received(5));

        std::vector<int16_t> sound = s.samples();
        std::vector<int16_t> cue = cue_samples(c.cue);
        std::vector<size_t> cues = cue_positions(sound, cue);
        ASSERT_EQ(cues.size(), 2u) << "heard:" << listed(s.sounds(0.05));
        std::vector<sound_span> heard = spans_after(s.sounds(0.05), key);
        for (size_t at : cues) {
            double from = s.sample_time(at);
            double to = s.sample_time(at + cue.size() - 1);
            // Speech before the cue and after it, none during it.
            bool before = false;
            bool after = false;
            for (const sound_span& h : heard) {
                if (h.end < from)
                    before = true;
                else if (h.start > to)
                    after = true;
                else
                    EXPECT_TRUE(h.start >= from - 0.01 && h.end <= to + 0.01) << "speech over the cue";
            }
            EXPECT_TRUE(before && after);
        }
        // The frames still reach the speech device as they are.
        EXPECT_EQ(read_whole_file(s.file("device")), c.frames + c.frames);
    }
}

// When a clock shifter with a cache of one second reads its file: libfaketime
// opens it on a look at the clock once the calendar second is at least two past
// the one of its last read, so that its offset can stay up to two seconds old.
// Every open of the file is watched for, those of the engines (which inherit the
// shifter) among them: once the second two past that of the last one has begun,
// the program's next look at the clock reads the file again.
class clock_file_reads {
public:
    clock_file_reads(const std::string& dir, std::string name) : name(std::move(name))
    {
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(watch, dir.c_str(), IN_OPEN);
    }
    ~clock_file_reads() { close(watch); }
    clock_file_reads(const clock_file_reads&) = delete;
    clock_file_reads& operator=(const clock_file_reads&) = delete;

    // Waits until what the file says now is what the program's next look at the
    // clock takes.
    void wait_until_read_anew()
    {
        take_opens();
        double due = std::floor(last_open) + 2;
        while (calendar_now() < due) {
            voice_session::pause(0.01);
            take_opens();
            due = std::max(due, std::floor(last_open) + 2);
        }
    }

private:
    static double calendar_now()
    {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    void take_opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name)
                    last_open = calendar_now();
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    std::string name;
    int watch = -1;
    double last_open = 0;
};

struct time_up_case {
    const char* minutes;  // the argument
    const std::string first_drawn;  // what the pause draws first
    bool melody;                    // the alarm melody sounds once it is drawn
};

TEST_F(voice_program, the_time_up_pause_comes_after_its_line_is_heard_and_escape_ends_in_silence)
{
    const time_up_case cases[] = {
        {"1", continue_prompt, false},
        {"1t", "スペースキーを押すと音が止まります", true},
    };
    for (const time_up_case& c : cases) {
        SCOPED_TRACE(c.minutes);
        voice_session s;
        mkfifo(s.file("feed").c_str(), 0600);
        int feed = open(s.file("feed").c_str(), O_RDWR);
        std::string clock = s.file("clock");
        std::ofstream(clock) << "+0\n";
        clock_file_reads reads(s.dir, "clock");
        // The calendar clock jumps while the sound is at rest; the monotonic clock
        // jumps with it, so the program's waits keep their length. The clock file is
        // read at most once a second: read on every call from several threads, the
        // shifter now and then fails to open it and steps the clock back. A sanitizer's
        // runtime would rather come first, but takes the clock shifter before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::string shifter = clock_shifter();
        ASSERT_FALSE(shifter.empty()) << "libfaketime is missing: scripts/setup.sh installs it";
        s.start({c.minutes, "feed"}, {"LD_PRELOAD=" + shifter, "FAKETIME_TIMESTAMP_FILE=" + clock,
                                      "FAKETIME_CACHE_DURATION=1",
                                      std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "")
                                          + ":verify_asan_link_order=0"});
        ASSERT_GT(prompt_after_notice(s, 1), 0);
        double key = s.now();
        s.type("\r");
        std::string first = cp932_of(sentences[0] + "\n");
        ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        ASSERT_GT(s.when_shown(sentences[0], 10), 0);
        // The clock moves once the sentence has been heard to its end.
        ASSERT_GT(s.when_heard_from(key, 0.9 * engine_voice_seconds(sentences[0]), 30), 0)
            << "heard:" << listed(s.sounds());
        std::ofstream(clock + ".new") << "+120\n";
        std::rename((clock + ".new").c_str(), clock.c_str());
        reads.wait_until_read_anew();
        double moved = s.now();
        std::string line = cp932_of(sentences[1] + sentences[2] + "\n");
        ASSERT_EQ(write(feed, line.data(), line.size()), static_cast<ssize_t>(line.size()));

        double paused = s.when_shown(c.first_drawn, 30);
        ASSERT_GT(paused, 0);
        std::vector<sound_span> heard = spans_after(s.sounds(), moved);
        ASSERT_EQ(heard.size(), 2u) << "heard:" << listed(heard) << " all:" << listed(s.sounds()) << " moved " << moved;
        EXPECT_GT(paused, heard.back().end);
        double prompted = paused;
        if (c.melody) {
            ASSERT_GT(s.when_sound_from(paused, 10), 0) << "the melody never sounded";
            s.type(" ");
            prompted = s.when_shown(continue_prompt, 10);
            ASSERT_GT(prompted, 0);
        }
        // The sound goes on to the device for half a second after its last
        // sound before the device rests: what it recorded after the prompt, or
        // up to its rest, is the program's chance to sound there.
        for (double until = s.now() + 10; s.now() < until; s.pause(0.01)) {
            std::vector<sound_span> all = s.sounds();
            double last = all.empty() ? 0 : all.back().end;
            if (s.captured_until() >= std::min(prompted + 0.3, last + 0.4))
                break;
        }
        s.type("\x1B");
        EXPECT_EQ(s.wait_exit(10), 1);
        ASSERT_TRUE(s.all_received(5));
        EXPECT_EQ(spans_after(s.sounds(), moved).size() - spans_after(s.sounds(), paused).size(), 2u)
            << "heard:" << listed(s.sounds());
        EXPECT_TRUE(spans_after(s.sounds(), prompted).empty()) << "heard:" << listed(s.sounds());
        close(feed);
    }
}

struct stop_case {
    const char* what;
    const char* key;
    int status;
};

TEST_F(voice_program, escape_and_ctrl_c_silence_the_voice_at_once)
{
    const stop_case cases[] = {
        {"Escape during the notice", "\x1B", 1},
        {"Ctrl-C during the notice", "\x03", 128 + 2},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_session s;
        std::ofstream(s.file("text.txt")) << cp932_of(joined(sentences));
        s.start({"15", "text.txt"});
        // A second into the notice.
        ASSERT_GT(s.when_sound_from(0, 30, 1.0), 0);
        double pressed = s.now();
        s.type(c.key);
        EXPECT_EQ(s.wait_exit(10), c.status);
        ASSERT_TRUE(s.all_received(5));
        std::vector<sound_span> spans = s.sounds(0.05);
        ASSERT_FALSE(spans.empty());
        // The notice goes on for seconds more when nothing stops it.
        EXPECT_LT(spans.back().end - pressed, 0.3);
        EXPECT_GT(spans.back().end, pressed - 0.3);
    }
}

struct refusal_case {
    const char* what;
    std::vector<std::string> environment;
    const char* named;  // what the one sentence must name
};

TEST(voice_refusal, a_missing_part_or_a_bad_setting_is_named_before_anything_is_shown)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), "text\n");
    write_whole_file(dir.file("sound.conf"),
                     "pcm.!default { type file; slave.pcm { type null }; file \"/dev/null\"; format \"raw\" }\n");
    std::string odd_voice = dir.file("voice\x1B[31m\n.htsvoice");
    write_whole_file(odd_voice, "not a voice\n");
    std::string hanging = dir.file("hanging.sh");
    write_whole_file(hanging, "#!/bin/sh\nexec sleep 1000\n");
    chmod(hanging.c_str(), 0755);
    const refusal_case cases[] = {
        {"engine path", {"VELKORN_JTALK=/nonexistent/open_jtalk"}, "/nonexistent/open_jtalk, which does not exist"},
        {"engine path that is a directory", {"VELKORN_JTALK=/tmp"}, "/tmp, which is a directory"},
        {"engine path that cannot run", {"VELKORN_JTALK=" + dir.file("text.txt")}, "which cannot be run"},
        {"engine name not on PATH", {"VELKORN_JTALK=no_such_engine"}, "no_such_engine, which is not a program found"},
        {"engine not on PATH", {"PATH=/nonexistent"}, "open-jtalk"},
        {"dictionary", {"VELKORN_JTALK_DICTIONARY=/nonexistent"}, "open-jtalk-mecab-naist-jdic"},
        {"voice", {"VELKORN_JTALK_VOICE=/nonexistent/voice.htsvoice"}, "hts-voice-nitech-jp-atr503-m001"},
        {"rate", {"VELKORN_VOICE_RATE=fast"}, "VELKORN_VOICE_RATE"},
        {"rate out of range", {"VELKORN_VOICE_RATE=9"}, "VELKORN_VOICE_RATE"},
        {"unknown voice", {"VELKORN_VOICE=espeak"}, "jtalk"},
        {"a file that is not a voice", {"VELKORN_JTALK_VOICE=/etc/passwd"}, "/etc/passwd is not a voice"},
        {"control bytes of a name", {"VELKORN_JTALK_VOICE=" + odd_voice}, "voice\\x1B[31m\\x0A.htsvoice is not a voice"},
        {"an engine that fails", {"VELKORN_JTALK=/bin/false"}, "made no sound when tried at start"},
        {"an engine that hangs", {"VELKORN_JTALK=" + hanging}, "gave no sound within 10 s"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> environment = {"VELKORN_VOICE=jtalk", "ALSA_CONFIG_PATH=" + dir.file("sound.conf")};
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        program_result r = run_program({"15", dir.file("text.txt")}, environment, "\r");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors.rfind("velkorn: ", 0), 0u) << r.errors;
        EXPECT_NE(r.errors.find(c.named), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
        EXPECT_EQ(r.errors.find('\x1B'), std::string::npos) << r.errors;
    }
}

}  // namespace
