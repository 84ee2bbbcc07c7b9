/*
 * Runs the built program in a forked child whose standard input, output and error are temporary
 * files, waits for it within a time bound, then reads back what it wrote. With files instead of
 * pipes, the child can write more than a pipe holds while the parent only waits. The child changes
 * its descriptors, directory and environment between fork and exec, so the test process keeps its
 * own.
 */
#include "tests/host/program_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

extern char** environ;

namespace {

std::string read_fd(int fd)
{
    std::string bytes;
    // The child wrote through a duplicate that shares this file's offset, which now stands at the
    // end; without the seek nothing would be read.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

int temporary_fd()
{
    char name[] = "/tmp/velkorn-test-XXXXXX";
    int fd = mkstemp(name);
    // Without its name the file lasts only as long as a descriptor to it is open, so nothing needs
    // deleting later.
    unlink(name);
    return fd;
}

}  // namespace

program_result run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::string& input, const std::string& directory)
{
    int input_fd = temporary_fd();
    if (write(input_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        std::abort();
    // The write left the shared offset at the end, where the child would read end of file at once.
    lseek(input_fd, 0, SEEK_SET);
    int output_fd = temporary_fd();
    int error_fd = temporary_fd();
    pid_t child = fork();
    if (child == 0) {
        dup2(input_fd, 0);
        dup2(output_fd, 1);
        dup2(error_fd, 2);
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(126);
        // These three settings come before apply_environment so that a test's own entries override
        // them.
        unsetenv("COMSPEC");
        unsetenv("VELKORN_SPEECH_DEVICE");
        setenv("LC_ALL", "C.UTF-8", 1);
        apply_environment(environment);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(VELKORN_BINARY));
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELKORN_BINARY, argv.data());
        _exit(127);
    }
    // Braced initializers are evaluated left to right, so the child has ended before either file
    // is read.
    program_result result{wait_for_child(child, 60), read_fd(output_fd), read_fd(error_fd)};
    close(input_fd);
    close(output_fd);
    close(error_fd);
    return result;
}

int wait_for_child(pid_t child, double seconds)
{
    using steady = std::chrono::steady_clock;
    steady::time_point give_up = steady::now() + std::chrono::duration_cast<steady::duration>(
        std::chrono::duration<double>(seconds));
    // A pidfd becomes readable when the child ends, so the wait is one poll.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        int status = 0;
        pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child || (got < 0 && errno != EINTR)) {
            if (pidfd >= 0)
                close(pidfd);
            if (got != child)
                return -1;
            // An exit with 1 gives 1; an end by SIGKILL, signal 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - steady::now()).count();
        if (left <= 0)
            break;
        pollfd ended{pidfd, POLLIN, 0};
        // If no pidfd could be had, the loop looks at the child about every millisecond instead.
        if (pidfd >= 0)
            poll(&ended, 1, static_cast<int>(std::min<long long>(left, 1000)));
        else
            usleep(1000);
    }
    ADD_FAILURE() << "process " << child << " still running after " << seconds << " s: killed";
    kill(child, SIGKILL);
    int status = 0;
    // Reaps the killed child, which would otherwise stay a zombie.
    waitpid(child, &status, 0);
    if (pidfd >= 0)
        close(pidfd);
    return 128 + SIGKILL;
}

scratch_directory::scratch_directory()
{
    char name[] = "/tmp/velkorn-dir-XXXXXX";
    path = mkdtemp(name);
}

scratch_directory::~scratch_directory()
{
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        return;
}

std::string read_whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole_file(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a program is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
}

void apply_environment(const std::vector<std::string>& environment)
{
    for (const std::string& entry : environment) {
        // Only the first equals sign divides: "A=b=c" sets A to "b=c", and "A=" sets it to an
        // empty value.
        size_t equals = entry.find('=');
        if (equals == std::string::npos)
            unsetenv(entry.c_str());
        else
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}
