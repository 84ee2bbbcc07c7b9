// The paragraph detector as the display loop feeds it: (pattern, text, signals).
#include "paragraph/paragraph.h"
#include "run/run.h"
#include "tests/sim/run_helpers.h"

namespace {

// Counts signals by the command each one runs, so a test sees a signal only through the commands
// recorded in the simulation.
int signals()
{
    return commands_named("echo abcde>nul");
}

struct detector_case {
    // A caret here stands for a line end, even where it is the second byte of a Shift-JIS
    // character.
    std::string pattern;  // Shift-JIS bytes
    std::string text;     // the file, Shift-JIS bytes
    // Signals over the whole text, not at one position.
    int expected;
    const char* about;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// detector_case. A failing case is then shown by its description instead of a dump of the struct's
// bytes.
void PrintTo(const detector_case& c, std::ostream* os)
{
    *os << c.about;
}

class detector : public run_test, public ::testing::WithParamInterface<detector_case> {};

TEST_P(detector, signals_each_complete_pattern)
{
    const detector_case& c = GetParam();
    sim_make_file("A.TXT", c.text);
    sim_type("\r");
    // A run refused for its arguments returns 1 as well, so this alone does not prove that the
    // text was shown; the two checks below do.
    ASSERT_EQ(sim_run("5 \"/d" + c.pattern + "\" A.TXT"), 1);
    EXPECT_EQ(signals(), c.expected);
    // The shown text is not changed by the signals.
    EXPECT_NE(sim_channel_bytes(channel_error).find(crlf(c.text)), std::string::npos);
}

const std::string ta = "\x83\x5E";  // タ: its second byte is a caret

// Two cases traced: "aba" on "abba" matches a and b, fails at the second b, steps back to position
// 1 where that b fits, and the last a completes it. With "abc" on "abxbc", x must lose the whole
// partial match; if position 1 survived it, the later "bc" would give a false signal.
INSTANTIATE_TEST_SUITE_P(
    table, detector,
    ::testing::Values(
        detector_case{sjis("。^　"), sjis("文です。\n　次の段落。\n"), 1, "sentence end, line end, indent"},
        detector_case{sjis("。^　"), sjis("文です。\n\n\n　次の段落。\n"), 1, "empty lines before the indent"},
        detector_case{sjis("。^　"), sjis("文です。\n次の行。\n　段落。\n"), 1, "a line without indent"},
        detector_case{"^^", "a\n\n\n\nb\n\n", 2, "empty lines held as one, then one more"},
        detector_case{"a^", "a^\n", 1, "a caret of the text neither matches nor moves"},
        detector_case{"ab", "a^b\n", 1, "a caret between the pattern's bytes"},
        detector_case{"a^", "a^", 0, "a caret of the text never stands for a line end"},
        detector_case{ta, ta + "x\n", 0, "a pattern caret as second byte needs a line feed"},
        detector_case{ta, "\x83\n", 1, "a pattern caret as second byte matches a line feed"},
        detector_case{"aba", "abba\n", 1, "step back one position and retry the byte"},
        detector_case{"ab", "aab\n", 1, "retry at position 0"},
        detector_case{"abc", "abxbc\n", 0, "not a match after a foreign byte"},
        detector_case{"a", "a\na\na", 1, "hold over line feeds and the pattern's byte"},
        detector_case{"a", "a\na\nba", 2, "a foreign byte ends the hold"},
        detector_case{"^", "x\n\n\ny\n", 2, "caret pattern held over empty lines"},
        detector_case{"^", "x\n^\n", 1, "a text caret ends no hold on a caret pattern"},
        detector_case{"aa", "aaaa\na", 1, "a repeated byte pattern holds too"},
        // 髙 is FBFCh in code page 932's IBM rows and EEE0h in the PC-98's.
        detector_case{"\xFB\xFC", "\xEE\xE0\n", 1, "a character of the IBM rows matches its PC-98 form"},
        detector_case{"\xEE\xE0" + sjis("。"), "a\xFB\xFC" + sjis("。\n"), 1, "and the PC-98 form its IBM one"},
        detector_case{"\xFA\x40", "\xEE\xEF\n\xFA\x40\n", 2, "either row in one text"},
        detector_case{sjis("。"), "\x83\xFC" + sjis("。\n"), 1, "a second byte of FAh-FCh is no lead byte"},
        detector_case{"\x83\xFB" + sjis("。"), "\x83\xFB" + sjis("。\n"), 1, "nor does it take the next byte"},
        detector_case{"\xFA^", "\xFA\nx\n", 1, "a lead byte with no second byte stands alone"}));

// The first run would count 1 if a half-made match outlived its file, and the second 1 instead of
// 2 if a hold did.
TEST_F(run_test, no_match_and_no_hold_run_into_the_next_file)
{
    sim_make_file("A.TXT", "x\n");
    sim_make_file("B.TXT", "\ny\n");
    sim_make_file("C.TXT", "x\n\n");
    sim_make_file("D.TXT", "\n\n");
    sim_type("\r");
    // A's last line feed and B's first would make "^^" across the boundary.
    ASSERT_EQ(sim_run("5 /d^^ A.TXT B.TXT"), 1);
    EXPECT_EQ(signals(), 0);

    sim_reset();
    sim_make_file("C.TXT", "x\n\n");
    sim_make_file("D.TXT", "\n\n");
    sim_type("\r");
    // C ends on a signal; D's two line feeds are not held by it.
    ASSERT_EQ(sim_run("5 /d^^ C.TXT D.TXT"), 1);
    EXPECT_EQ(signals(), 2);
}

TEST_F(run_test, a_match_at_a_line_end_signals_before_the_pause)
{
    // 100000 ms is 100 seconds, beyond the one minute given as the first argument, so a pause is
    // due at each line end.
    sim_set_error_byte_cost_ms(100000);
    sim_make_file("A.TXT", "x\nx\n");
    sim_type("\r  ");  // both line ends come after more than a minute
    ASSERT_EQ(sim_run("1 /dx^ A.TXT"), 1);
    int signal_at = -1, prompt_at = -1;
    const std::vector<sim_write>& writes = sim_writes();
    for (size_t i = 0; i < writes.size(); ++i) {
        // A space followed by the escape sequence for one column left: the cursor ends where it
        // was. Only the first such write counts.
        if (signal_at < 0 && writes[i].channel == channel_output && writes[i].bytes == " \x1B[1D")
            signal_at = static_cast<int>(i);
        if (prompt_at < 0 && writes[i].channel == channel_direct &&
            writes[i].bytes.find(sjis("分が経過")) != std::string::npos)
            prompt_at = static_cast<int>(i);
    }
    // Without this check a missing signal would leave -1, which passes the comparison below.
    ASSERT_GE(signal_at, 0);
    ASSERT_GE(prompt_at, 0);
    EXPECT_LT(signal_at, prompt_at);
    EXPECT_EQ(signals(), 2);
}

TEST_F(run_test, paragraph_signal_runs_the_command_waits_then_sends)
{
    sim_make_file("A.TXT", "x\n");
    // The command succeeds and takes 25 ms.
    sim_set_command_result(0, 25);
    sim_type("\r");
    ASSERT_EQ(sim_run("5 /dx A.TXT"), 1);
    ASSERT_EQ(sim_commands().size(), 1u);
    // front() on an empty vector is undefined, so the test has to stop here if nothing was sent.
    ASSERT_FALSE(sim_interrupts().empty());
    // 525 ms from the command's start: its own 25, then a wait of 500.
    EXPECT_EQ(sim_interrupts().front().ms - sim_commands()[0].ms, 25u + 500u);
}

}  // namespace
