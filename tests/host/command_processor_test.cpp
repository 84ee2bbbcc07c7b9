// The command processor: COMSPEC's program, started without a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/host/program_run.h"

namespace {

TEST(command_processor, comspec_is_started_with_slash_c_and_the_line_and_nothing_makes_nul)
{
    scratch_directory dir;
    // The text gives one paragraph signal, which runs "echo abcde>nul".
    write_whole_file(dir.file("text.txt"), "a\nb\n");
    write_whole_file(dir.file("processor"),
                     "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '[%s]' \"$a\"; done >>\"$LOG\"\necho >>\"$LOG\"\n");
    chmod(dir.file("processor").c_str(), 0755);
    program_result r = run_program({"15", "/da", "text.txt"},
                                   {"COMSPEC=" + dir.file("processor"), "LOG=" + dir.file("log")}, "\r", dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_whole_file(dir.file("log")), "[" + dir.file("processor") + "][/c][echo abcde>nul]\n");
    struct stat status {};
    EXPECT_NE(stat(dir.file("nul").c_str(), &status), 0);
}

TEST(command_processor, one_that_cannot_be_started_does_not_stop_the_run)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), "a\nb\n");
    program_result r = run_program({"15", "/da", "text.txt"}, {"COMSPEC=" + dir.file("missing")}, "\r", dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("a\r\nb\r\n\x1B[>5l"), std::string::npos);
}

}  // namespace
