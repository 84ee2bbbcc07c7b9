// The built program on a pseudo-terminal that answers the start-up cursor
// query late, as a terminal across a slow link does. The answer must never be
// left in the terminal's input for the shell after the program, and the program
// must draw where the answer said the cursor stood.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

using steady = std::chrono::steady_clock;

struct late_terminal_run {
    std::string shown;     // everything the program and the shell after it wrote
    bool asked = false;
};

// Runs the program with no arguments (its usage screen) on a terminal that
// answers the cursor query answer_delay after it, then a shell that waits a
// while and reports what was left in the terminal's input as LEFT[...].
late_terminal_run run_with_late_answer(std::chrono::milliseconds answer_delay, const std::string& answer)
{
    winsize size{25, 80, 0, 0};
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", "xterm", 1);
        unsetenv("VELKORN_VOICE");
        const char* script =
            "\"$0\" >/dev/null; sleep 1.5; stty -icanon -echo min 0 time 0;"
            " printf 'LEFT[%s]' \"$(head -c 64 | od -An -tx1 | tr -d ' \\n')\"";
        execl("/bin/sh", "sh", "-c", script, VELKORN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    late_terminal_run run;
    steady::time_point answer_at{};
    bool answered = false;
    steady::time_point give_up = steady::now() + std::chrono::seconds(10);
    while (steady::now() < give_up && run.shown.find(']', run.shown.find("LEFT[")) == std::string::npos) {
        pollfd ready{terminal, POLLIN, 0};
        poll(&ready, 1, 20);
        if ((ready.revents & POLLIN) != 0) {
            char buffer[4096];
            ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            run.shown.append(buffer, static_cast<size_t>(n));
        }
        if (!run.asked && run.shown.find("\x1B[6n") != std::string::npos) {
            run.asked = true;
            answer_at = steady::now() + answer_delay;
        }
        if (run.asked && !answered && steady::now() >= answer_at) {
            answered = true;
            EXPECT_EQ(write(terminal, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return run;
}

TEST(late_cursor_answer, an_answer_half_a_second_late_is_taken_by_the_program_and_used)
{
    late_terminal_run run = run_with_late_answer(std::chrono::milliseconds(500), "\x1B[5;1R");
    ASSERT_TRUE(run.asked) << "the program never asked where the cursor stands";
    EXPECT_NE(run.shown.find("LEFT[]"), std::string::npos) << "left for the shell: " << run.shown.substr(run.shown.find("LEFT["));
    // The banner goes on row 5, where the answer put the cursor, and the next
    // line of the usage screen on row 6.
    EXPECT_NE(run.shown.find("\x1B[6;1H"), std::string::npos) << "not drawn below the answered row";
}

TEST(late_cursor_answer, no_answer_leaves_nothing_and_the_program_still_ends)
{
    late_terminal_run run = run_with_late_answer(std::chrono::hours(1), "");
    ASSERT_TRUE(run.asked);
    EXPECT_NE(run.shown.find("LEFT[]"), std::string::npos);
    EXPECT_NE(run.shown.find("VELKORN"), std::string::npos) << "the usage screen was not shown";
}

}  // namespace
