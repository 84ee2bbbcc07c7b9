// The minute timer: looked at only at line ends, due only when strictly more
// than the minutes have passed, one timer across all files, counted in 16 bits.
#include <vector>

#include "run/run.h"
#include "tests/sim/run_helpers.h"

namespace {

// line_no at each continue prompt: the line the display is about to start.
std::vector<int> lines_at_prompts;

void record_prompts(int prompts)
{
    lines_at_prompts.clear();
    // Key read 1 is the start key; every later one is a continue prompt.
    for (int n = 2; n < 2 + prompts; ++n)
        sim_when(sim_key_reads, n, [] { lines_at_prompts.push_back(line_no); });
}

std::string lines(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

TEST_F(run_test, pause_only_after_strictly_more_than_the_minutes)
{
    // Ten seconds a byte: the first line end comes at exactly 60 s, the second at 80 s.
    sim_set_error_byte_cost_ms(10000);
    sim_make_file("A.TXT", "aaaaa\nb\nc\n");
    record_prompts(1);
    sim_type("\r ");
    EXPECT_EQ(sim_run("1 A.TXT"), 1);
    EXPECT_EQ(lines_at_prompts, std::vector<int>{3});
    EXPECT_EQ(sim_keys_left(), 0u);
}

TEST_F(run_test, timer_restarts_after_each_pause)
{
    sim_set_error_byte_cost_ms(20000);  // a line of one byte: 40 s
    sim_make_file("A.TXT", lines(5, "x"));
    record_prompts(2);
    sim_type("\r  ");
    EXPECT_EQ(sim_run("1 A.TXT"), 1);
    // 80 s after the start, then 80 s after the first pause.
    EXPECT_EQ(lines_at_prompts, (std::vector<int>{3, 5}));
}

TEST_F(run_test, one_timer_runs_across_files)
{
    sim_set_error_byte_cost_ms(15000);  // 30 s a line
    sim_make_file("A.TXT", lines(2, "x"));
    sim_make_file("B.TXT", lines(2, "y"));
    record_prompts(1);
    sim_type("\r ");
    EXPECT_EQ(sim_run("1 A.TXT B.TXT"), 1);
    // 90 s at the first line end of B.TXT.
    EXPECT_EQ(lines_at_prompts, std::vector<int>{4});
}

TEST_F(run_test, timer_starts_with_the_first_file_that_opens)
{
    sim_set_error_byte_cost_ms(15000);
    sim_make_file("A.TXT", "");
    sim_make_file("B.TXT", lines(3, "y"));
    // The first file disappears while the start prompt waits.
    sim_when(sim_key_reads, 1, [] { std::remove((sim_directory() + "/A.TXT").c_str()); });
    record_prompts(1);
    sim_type("\r ");
    EXPECT_EQ(sim_run("1 A.TXT B.TXT"), 1);
    EXPECT_EQ(lines_at_prompts, std::vector<int>{4});
}

TEST_F(run_test, time_the_display_was_held_for_is_no_reading_time)
{
    // 30 s a line, and a hold of two minutes at the first line end: counted, it
    // would bring the pause there; left out, the pause comes at the third line
    // end (90 s of reading), as without the hold.
    sim_set_error_byte_cost_ms(15000);
    sim_make_file("A.TXT", lines(5, "x"));
    sim_when(sim_error_line_feeds, 1, [] { sim_hold_for(120'000); });
    record_prompts(1);
    sim_type("\r ");
    EXPECT_EQ(sim_run("1 A.TXT"), 1);
    EXPECT_EQ(lines_at_prompts, std::vector<int>{4});
}

struct set_back_case {
    int32_t seconds;
    bool pauses;
};

void PrintTo(const set_back_case& c, std::ostream* os)
{
    *os << "shift " << c.seconds << " s";
}

class clock_set_back : public run_test, public ::testing::WithParamInterface<set_back_case> {};

TEST_P(clock_set_back, reads_as_a_long_time_up_to_the_16_bit_limit)
{
    sim_make_file("A.TXT", lines(3, "x"));
    int32_t seconds = GetParam().seconds;
    sim_when(sim_error_line_feeds, 2, [seconds] { sim_shift_clock(seconds); });
    record_prompts(1);
    sim_type(GetParam().pauses ? "\r " : "\r");
    EXPECT_EQ(sim_run("15 A.TXT"), 1);
    EXPECT_EQ(lines_at_prompts, GetParam().pauses ? std::vector<int>{3} : std::vector<int>{});
}

// With 15 minutes: 65536 - 900 = 64636 is the first set-back that no longer pauses.
INSTANTIATE_TEST_SUITE_P(table, clock_set_back,
                         ::testing::Values(set_back_case{-1, true}, set_back_case{-64635, true},
                                           set_back_case{-64636, false}, set_back_case{-65000, false},
                                           set_back_case{901, true}, set_back_case{900, false}));

}  // namespace
