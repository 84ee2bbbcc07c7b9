// The program's timeline: each wait's deadline follows on from the one before
// while the program plays on, so that a melody of short waits keeps its time
// however late each wake-up is; a wait that starts after a pause counts from
// now. Each case runs in a process of its own, so that the timeline it leaves
// (deadlines up to a minute ahead) never reaches the waits of another test.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "machine/host/system/clock.h"
#include "machine/host/system/monotonic.h"

namespace {

// Runs check in a child process: what it returns is the fault it found, or
// empty. The child says it on the error stream and exits with 1.
[[noreturn]] void exit_with(const std::string& fault)
{
    if (!fault.empty())
        std::fprintf(stderr, "%s\n", fault.c_str());
    _exit(fault.empty() ? 0 : 1);
}

void sleep_ms(int ms)
{
    timespec span{0, ms * 1'000'000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &span, &span) != 0) {
    }
}

struct chain_case {
    const char* what;
    std::vector<uint16_t> waits_ms;
};

// The first wait is long: every later one starts before its deadline however
// slow the machine, so each must follow on from it exactly.
const chain_case chains[] = {
    {"one short wait after a long one", {60000, 1}},
    {"a melody's notes", {60000, 125, 125, 250, 62, 63, 500}},
    {"waits of every size", {65535, 0, 1, 999, 65535, 7}},
};

std::string fault_in_chain(const chain_case& chain)
{
    int64_t before = monotonic_ns();
    int64_t last = next_deadline(chain.waits_ms[0]);
    if (last < before + int64_t{chain.waits_ms[0]} * 1'000'000)
        return std::string(chain.what) + ": the first deadline is not counted from now";
    for (size_t i = 1; i < chain.waits_ms.size(); ++i) {
        int64_t deadline = next_deadline(chain.waits_ms[i]);
        int64_t expected = last + int64_t{chain.waits_ms[i]} * 1'000'000;
        if (deadline != expected)
            return std::string(chain.what) + ": wait " + std::to_string(i) + " ends " +
                   std::to_string(deadline - expected) + " ns away from where the one before leaves off";
        last = deadline;
    }
    return {};
}

}  // namespace

TEST(program_timeline, each_deadline_follows_on_from_the_one_before)
{
    for (const chain_case& chain : chains)
        EXPECT_EXIT(exit_with(fault_in_chain(chain)), ::testing::ExitedWithCode(0), "") << chain.what;
}

TEST(program_timeline, a_wait_after_a_pause_counts_from_now)
{
    auto check = [] {
        next_deadline(0);
        // Far longer than the gap that still counts as playing on.
        sleep_ms(300);
        int64_t before = monotonic_ns();
        int64_t deadline = next_deadline(5);
        if (deadline < before + 5'000'000)
            return "the wait ends " + std::to_string(before + 5'000'000 - deadline) +
                   " ns before 5 ms from now: it followed on from the wait before the pause";
        return std::string();
    };
    EXPECT_EXIT(exit_with(check()), ::testing::ExitedWithCode(0), "");
}

TEST(program_timeline, the_moment_is_now_until_the_deadline_is_reached)
{
    auto check = [] {
        next_deadline(60000);
        int64_t before = monotonic_ns();
        int64_t moment = program_time_ns();
        int64_t after = monotonic_ns();
        if (moment < before || moment > after)
            return "the moment stands " + std::to_string(moment - before) +
                   " ns from now while the deadline is still ahead";
        return std::string();
    };
    EXPECT_EXIT(exit_with(check()), ::testing::ExitedWithCode(0), "");
}
