// Signals from outside on the simulated machine: a stop lets the time go by
// that the run's timer counts, and an ending signal ends the run where it is.
#include <csignal>

#include "tests/sim/run_helpers.h"

namespace {

// The index in sim_writes of the first direct write holding bytes, or -1.
long first_direct_write(const std::string& bytes)
{
    const std::vector<sim_write>& writes = sim_writes();
    for (size_t i = 0; i < writes.size(); ++i)
        if (writes[i].channel == channel_direct && writes[i].bytes.find(bytes) != std::string::npos)
            return static_cast<long>(i);
    return -1;
}

// What the error stream received before the write at index.
std::string shown_before(long index)
{
    std::string shown;
    const std::vector<sim_write>& writes = sim_writes();
    for (long i = 0; i < index; ++i)
        if (writes[static_cast<size_t>(i)].channel == channel_error)
            shown += writes[static_cast<size_t>(i)].bytes;
    return shown;
}

bool shown(const std::string& bytes)
{
    return sim_channel_bytes(channel_error).find(bytes) != std::string::npos;
}

const std::string prompt_start = sjis(" 指定の 1分が経過しました");

TEST_F(run_test, a_stop_counts_as_time_the_run_took)
{
    struct row {
        uint64_t stopped_ms;
        bool paused;  // the time-up pause comes after the second line
    };
    for (const row& r : {row{61'000, true}, row{59'000, false}}) {
        sim_reset();
        sim_make_file("A.TXT", "first\nsecond\nthird\n");
        sim_when(sim_error_line_feeds, 2, [&r] { sim_stop_for(r.stopped_ms); });
        sim_type(std::string("\r ") + "\x1B\x1B");
        EXPECT_EQ(sim_run("1 A.TXT"), 1);
        EXPECT_GE(sim_now_ms(), r.stopped_ms);
        long prompt = first_direct_write(prompt_start);
        EXPECT_EQ(prompt >= 0, r.paused) << r.stopped_ms;
        if (r.paused) {
            std::string before = shown_before(prompt);
            ASSERT_GE(before.size(), 8u);
            EXPECT_EQ(before.substr(before.size() - 8), "second\r\n");
        }
        EXPECT_TRUE(shown("third\r\n"));
        EXPECT_TRUE(sim_view_matches());
    }
}

TEST_F(run_test, an_ending_signal_ends_the_run_where_it_is)
{
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sim_reset();
        sim_make_file("A.TXT", "first\nsecond\nthird\n");
        sim_when(sim_error_line_feeds, 2, [number] { sim_end_by_signal(number); });
        sim_type("\r\x1B\x1B");
        EXPECT_EQ(sim_run("15 A.TXT"), 128 + number);
        EXPECT_TRUE(shown("second\r\n"));
        // Nothing of the program's own end: no more text, no restore sequence.
        EXPECT_FALSE(shown("third")) << number;
        EXPECT_FALSE(shown(restore_sequence)) << number;
        ASSERT_FALSE(sim_sounds().empty());
        EXPECT_EQ(sim_sounds().back().kind, sim_beeper_off);
        EXPECT_EQ(sim_keys_left(), 2u);
    }
}

}  // namespace
