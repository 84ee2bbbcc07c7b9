// The argument checks: each faulty command line reports its one message after the
// banner and the error beep; accepted ones set the run flags.
#include <cstring>

#include "run/run.h"
#include "tests/sim/run_helpers.h"

namespace {

const std::string usage_1 = "  時間(分) 段落形態文字列(省略可) ファイル名を指定して下さい。\n";
const std::string usage_2 = "  (例)  A>VELKORN 15T \"/D。^　\" FILE.TXT (リターン)  ^ は改行を意味します。\n";
const std::string minutes_error = "  時間数値指定に謝りがあります。正しい数値を入力して下さい。  １～９９９\n";
const std::string option_2_error = "  オプション２に、ファイル名か段落形態文字列を指定して下さい。\n";
const std::string option_3_error = "  オプション３に、ファイル名を指定して下さい。\n";
const std::string file_error = "  ファイルがありません \n";

struct check_case {
    const char* tail;
    std::string message;  // UTF-8; empty when the arguments are accepted
};

void PrintTo(const check_case& c, std::ostream* os)
{
    *os << "tail [" << c.tail << "]";
}

class argument_checks : public run_test, public ::testing::WithParamInterface<check_case> {};

TEST_P(argument_checks, report_the_first_fault_met)
{
    const check_case& c = GetParam();
    sim_make_file("A.TXT", "text\n");
    sim_type("\x1B");  // leaves an accepted run at the start prompt
    EXPECT_EQ(sim_run(c.tail), 1);
    const std::string& errors = sim_channel_bytes(channel_error);
    if (c.message.empty()) {
        EXPECT_EQ(sim_keys_left(), 0u) << "the start prompt was never reached";
        EXPECT_EQ(errors.find(sjis(minutes_error)), std::string::npos);
        return;
    }
    EXPECT_EQ(errors, crlf(sjis(c.message)) + restore_sequence);
    EXPECT_EQ(sim_row_text(0), " 時間指定で一時停止&段落でトーン VELKORN");
    EXPECT_EQ(sim_keys_left(), 1u) << "an argument error must not wait for a key";
}

INSTANTIATE_TEST_SUITE_P(
    table, argument_checks,
    ::testing::Values(
        check_case{"", usage_1 + usage_2},
        check_case{"0", minutes_error},
        check_case{"-3", minutes_error},
        check_case{"5", option_2_error},
        check_case{"1000", option_2_error},
        check_case{"1000 A.TXT", minutes_error},
        check_case{"0 A.TXT", minutes_error},
        check_case{"T15 A.TXT", minutes_error},
        check_case{"65536 A.TXT", minutes_error},  // low 16 bits: 0
        check_case{"15 /D", option_3_error},
        check_case{"15 NOFILE.TXT", file_error},
        check_case{"15 /d NOFILE.TXT A.TXT", file_error},
        check_case{"15 A.TXT NOFILE.TXT", ""},  // only the first file is checked
        check_case{"999 A.TXT", ""},
        check_case{"1 A.TXT", ""},
        check_case{"65551 A.TXT", ""},         // low 16 bits: 15
        check_case{"\" +15\" A.TXT", ""},      // white space and sign before the digits
        check_case{"15 /D A.TXT", ""}));

TEST_F(run_test, error_beep_is_five_pairs_then_silence)
{
    EXPECT_EQ(sim_run("0"), 1);
    const std::vector<sim_sound>& s = sim_sounds();
    ASSERT_GE(s.size(), 14u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s[2 * i].kind, sim_beeper_on);
        EXPECT_EQ(s[2 * i].hz, 1200);
        EXPECT_EQ(s[2 * i].ms, 60u * i);
        EXPECT_EQ(s[2 * i + 1].hz, 1300);
        EXPECT_EQ(s[2 * i + 1].ms, 60u * i + 30);
    }
    // The beep's own reset, then the one of the end: each on at 2000 Hz and at once off.
    for (size_t i = 10; i < 14; i += 2) {
        EXPECT_EQ(s[i].kind, sim_beeper_on);
        EXPECT_EQ(s[i].hz, 2000);
        EXPECT_EQ(s[i].ms, 300u);
        EXPECT_EQ(s[i + 1].kind, sim_beeper_off);
        EXPECT_EQ(s[i + 1].ms, 300u);
    }
    EXPECT_EQ(s.size(), 14u);
}

struct flag_case {
    const char* tail;
    bool tone;
    bool paragraph;
    bool voice;
    const char* pattern;  // expected when the option was given
    bool single_byte;
};

void PrintTo(const flag_case& c, std::ostream* os)
{
    *os << "tail [" << c.tail << "]";
}

class run_flags : public run_test, public ::testing::WithParamInterface<flag_case> {};

TEST_P(run_flags, follow_the_arguments)
{
    const flag_case& c = GetParam();
    sim_make_file("A.TXT", "text\n");
    sim_type("\x1B");
    ASSERT_EQ(sim_run(c.tail), 1);
    EXPECT_EQ(tone_on, c.tone);
    EXPECT_EQ(paragraph_mode, c.paragraph);
    EXPECT_EQ(voice_commands, c.voice);
    if (c.pattern != nullptr) {
        ASSERT_NE(pattern, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(pattern), c.pattern);
        EXPECT_EQ(single_byte_pattern, c.single_byte);
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, run_flags,
    ::testing::Values(
        flag_case{"15X A.TXT", false, false, false, nullptr, false},
        flag_case{"15t A.TXT", true, false, false, nullptr, false},
        flag_case{"15T A.TXT", true, false, false, nullptr, false},
        // サ is 83h 54h: its second byte is a "T".
        flag_case{"15\x83T A.TXT", true, false, false, nullptr, false},
        flag_case{"15 /dxy A.TXT", false, true, false, "xy", false},
        flag_case{"15 /Dxy A.TXT", false, true, true, "xy", false},
        flag_case{"15 /Daaa A.TXT", false, true, true, "aaa", true},
        flag_case{"15 /data.txt A.TXT", false, true, false, "ata.txt", false},
        flag_case{"15 /D A.TXT", false, false, true, "", true},
        // An escaped quote starts the pattern like any other byte.
        flag_case{"15 /D\\\"x A.TXT", false, true, true, "\"x", false}));

}  // namespace
