// Runs the built program as a child process with the arguments, environment
// additions and standard input given, and keeps what it wrote to each channel.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct program_result {
    int status;  // exit status, or 128 + the signal that ended it
    std::string output;  // standard output
    std::string errors;  // the error stream
};

// Environment entries are "NAME=value"; "NAME" alone removes NAME.
// The program runs in directory when it is not empty. A run that has not ended
// within a minute is killed and reported as a failure (status 128 + SIGKILL).
program_result run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::string& input, const std::string& directory = "");

// Waits up to seconds for the child to end: its exit status, or 128 + the
// signal that ended it. A child still running then is a failure of the test:
// it is killed, so that a hang costs the test its bound and no more.
int wait_for_child(pid_t child, double seconds);

// A fresh directory for one test, removed with its contents at the end.
struct scratch_directory {
    std::string path;
    scratch_directory();
    ~scratch_directory();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// In a child about to start the program: "NAME=value" sets, a bare "NAME" unsets.
void apply_environment(const std::vector<std::string>& environment);
std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& bytes);
