// The host's children: every one in one table, ended one way (its whole group
// killed, the child reaped and forgotten), and all of them at every way out.
// The cases that begin the end run in a process of their own: once begun, no
// program starts in that process again.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/host/processes/processes.h"

namespace {

// A shell running script, its standard output on a pipe whose read end is
// put in output: the child's id, or -1.
pid_t start_shell(const char* script, int& output)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
    pid_t child = start_child("/bin/sh", arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    output = fds[0];
    return child;
}

// A child that starts one of its own and then sleeps: the child's id, and
// that of the one it started in grandchild.
pid_t start_with_grandchild(pid_t& grandchild)
{
    int output = -1;
    pid_t child = start_shell("sleep 1000 </dev/null >/dev/null & echo $!; exec sleep 1000", output);
    char line[32] = {};
    ssize_t n = child > 0 ? read(output, line, sizeof line - 1) : -1;
    close(output);
    grandchild = n > 0 ? static_cast<pid_t>(std::atoi(line)) : -1;
    return child;
}

// Whether the process has gone, or is a zombie left for its new parent,
// within a bound far beyond what a killed process takes.
bool gone_soon(pid_t process)
{
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string id;
        std::string name;
        std::string state;
        if (!(stat >> id >> name >> state) || state == "Z")
            return true;
        timespec step{0, 10'000'000};
        nanosleep(&step, nullptr);
    }
    return false;
}

// Whether the child has been reaped: it is no child to wait for any more.
bool reaped(pid_t child)
{
    return waitpid(child, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

[[noreturn]] void exit_with(const std::string& fault)
{
    if (!fault.empty())
        std::fprintf(stderr, "%s\n", fault.c_str());
    _exit(fault.empty() ? 0 : 1);
}

}  // namespace

TEST(children, ending_one_ends_its_whole_group_and_reaps_it)
{
    pid_t grandchild = -1;
    pid_t child = start_with_grandchild(grandchild);
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    end_child(child);
    EXPECT_TRUE(reaped(child));
    EXPECT_TRUE(gone_soon(grandchild));
}

TEST(children, one_already_forgotten_is_not_ended_again)
{
    int output = -1;
    pid_t child = start_shell("exec sleep 1000", output);
    ASSERT_GT(child, 0);
    close(output);
    // Its owner has reaped it, as far as the table knows: its id may belong to
    // another process by now, which no later end may touch.
    child_reaped(child);
    end_child(child);
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "a forgotten child was ended";
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(children, the_end_ends_every_child_started_or_forked_and_starts_no_more)
{
    auto check = [] {
        pid_t grandchild = -1;
        pid_t started = start_with_grandchild(grandchild);
        pid_t forked = fork_child();
        if (forked == 0) {
            for (;;)
                pause();
        }
        if (started <= 0 || grandchild <= 0 || forked <= 0)
            return std::string("the children could not be started");
        end_children();
        if (!reaped(started))
            return std::string("a started child was not ended and reaped");
        if (!gone_soon(grandchild))
            return std::string("a started child's own child is still running");
        if (!reaped(forked))
            return std::string("a forked child was not ended and reaped");
        int output = -1;
        pid_t late = start_shell("exec sleep 1000", output);
        if (late > 0) {
            kill(-late, SIGKILL);
            return std::string("a program started after the end had begun");
        }
        return std::string();
    };
    EXPECT_EXIT(exit_with(check()), ::testing::ExitedWithCode(0), "");
}
