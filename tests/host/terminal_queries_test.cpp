// The built program on a pseudo-terminal that answers its start-up queries as
// the test says. An answer that comes late, as across a slow link, must never
// be left in the terminal's input for the shell after the program, and the
// program must draw where the answer said the cursor stood. The width that the
// terminal gives a character of ambiguous width, measured by the second query,
// decides how such characters are drawn in their PC-98 cells.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/program_run.h"

namespace {

using steady = std::chrono::steady_clock;

// Forks a child on a new 80x25 pseudo-terminal, in the environment the program's
// runs here take: 0 in the child (which then starts what it runs), the child's
// id in the parent, with the terminal's master side in terminal.
pid_t fork_on_terminal(int& terminal)
{
    winsize size{25, 80, 0, 0};
    pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", "xterm", 1);
        unsetenv("VELKORN_VOICE");
    }
    return child;
}

struct late_terminal_run {
    std::string shown;     // everything the program and the shell after it wrote
    bool asked = false;
};

// Runs the program with no arguments (its usage screen) on a terminal that
// answers the cursor query answer_delay after it (never when the answer is
// empty), then a shell that, once the answer has been typed, reports what was
// left in the terminal's input as LEFT[...]. A read of the terminal takes in
// all typed before it.
late_terminal_run run_with_late_answer(std::chrono::milliseconds answer_delay, const std::string& answer)
{
    scratch_directory dir;
    std::string typed = dir.file("answer_typed");
    int terminal = -1;
    pid_t child = fork_on_terminal(terminal);
    if (child == 0) {
        const char* script =
            "\"$0\" >/dev/null; printf 'ENDED'; until [ -e \"$1\" ]; do sleep 0.01; done;"
            " stty -icanon -echo min 0 time 0;"
            " printf 'LEFT[%s]' \"$(head -c 64 | od -An -tx1 | tr -d ' \\n')\"";
        execl("/bin/sh", "sh", "-c", script, VELKORN_BINARY, typed.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    late_terminal_run run;
    steady::time_point answer_at{};
    bool answered = false;
    bool told = false;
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
        if (run.asked && !answered && !answer.empty() && steady::now() >= answer_at) {
            answered = true;
            EXPECT_EQ(write(terminal, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        }
        if (!told && (answered || answer.empty()) && run.shown.find("ENDED") != std::string::npos) {
            told = true;
            write_whole_file(typed, "");
        }
    }
    close(terminal);
    wait_for_child(child, 30);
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

// The program on a pseudo-terminal of 80x25 that answers its cursor
// queries in turn with answers, showing file; Return is typed at the start
// prompt. Everything it wrote.
std::string run_answering(const std::vector<std::string>& answers, const std::string& file_bytes)
{
    char directory[] = "/tmp/velkorn-queries-XXXXXX";
    if (mkdtemp(directory) == nullptr)
        return "";
    std::string file = std::string(directory) + "/text.txt";
    std::ofstream(file, std::ios::binary) << file_bytes;
    int terminal = -1;
    pid_t child = fork_on_terminal(terminal);
    if (child == 0) {
        execl(VELKORN_BINARY, VELKORN_BINARY, "15", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    size_t asked = 0;
    bool started = false;
    steady::time_point give_up = steady::now() + std::chrono::seconds(10);
    while (steady::now() < give_up) {
        pollfd ready{terminal, POLLIN, 0};
        poll(&ready, 1, 20);
        if ((ready.revents & (POLLIN | POLLHUP)) == 0)
            continue;
        char buffer[4096];
        ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<size_t>(n));
        size_t queries = 0;
        for (size_t at = shown.find("\x1B[6n"); at != std::string::npos; at = shown.find("\x1B[6n", at + 1))
            ++queries;
        for (; asked < queries && asked < answers.size(); ++asked)
            EXPECT_GT(write(terminal, answers[asked].data(), answers[asked].size()), 0);
        if (!started && shown.find("\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\x88") != std::string::npos) {
            started = true;  // スタート: the start prompt
            EXPECT_EQ(write(terminal, "\r", 1), 1);
        }
    }
    close(terminal);
    wait_for_child(child, 30);
    std::remove(file.c_str());
    rmdir(directory);
    return shown;
}

// Row 86h's full-width line, ① of the NEC row, and the single-byte arrow 1Ch
// of the text screen: all of ambiguous width.
const std::string ambiguous_text = "\x86\xA2\x86\xA2x\x87\x40\x87\x41x\x1C\x1Cx\n";

TEST(ambiguous_width, drawn_one_column_wide_a_line_is_carried_on_and_a_circled_number_keeps_its_blank)
{
    std::string shown = run_answering({"\x1B[1;1R", "\x1B[1;2R"}, ambiguous_text);
    EXPECT_NE(shown.find("\u2500\u2500\u2500\u2500x"), std::string::npos) << "the line has gaps";
    EXPECT_NE(shown.find("\x1B[2X\u2460"), std::string::npos) << "① not drawn in a blanked cell";
    EXPECT_NE(shown.find("\u2192"), std::string::npos) << "the arrow not drawn as itself";
}

TEST(ambiguous_width, drawn_two_columns_wide_they_fill_their_cells_and_a_one_column_arrow_is_narrow)
{
    std::string shown = run_answering({"\x1B[1;1R", "\x1B[1;3R"}, ambiguous_text);
    EXPECT_NE(shown.find("\u2500\u2500x"), std::string::npos) << "the line is not one character a cell";
    EXPECT_EQ(shown.find("\u2500\u2500\u2500"), std::string::npos);
    EXPECT_NE(shown.find("\u2460\u2461x"), std::string::npos) << "① ② not drawn side by side";
    EXPECT_NE(shown.find(">>x"), std::string::npos) << "the arrow not in its narrow form";
    EXPECT_EQ(shown.find("\u2192"), std::string::npos);
}

}  // namespace
