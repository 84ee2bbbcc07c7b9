// Runs the built program as a child process with the arguments, environment
// additions and standard input given, and keeps what it wrote to each channel.
#pragma once

#include <string>
#include <vector>

struct program_result {
    int status;  // exit status, or 128 + the signal that ended it
    std::string output;  // standard output
    std::string errors;  // the error stream
};

// Environment entries are "NAME=value"; "NAME" alone removes NAME.
// The program runs in directory when it is not empty.
program_result run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::string& input, const std::string& directory = "");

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
