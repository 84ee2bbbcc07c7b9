// The command processor: COMSPEC's program, started without a shell.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/host/program_run.h"

namespace {

// A shell script that the program may start as its command processor.
void write_script(const std::string& path, const std::string& text)
{
    write_whole_file(path, "#!/bin/sh\n" + text);
    chmod(path.c_str(), 0755);
}

// A run on a text of one paragraph signal ("a"), which runs "echo abcde>nul".
program_result run_one_paragraph(const scratch_directory& dir, const std::vector<std::string>& environment,
                                 const std::string& keys = "\r")
{
    write_whole_file(dir.file("text.txt"), "a\nb\n");
    return run_program({"15", "/da", "text.txt"}, environment, keys, dir.path);
}

TEST(command_processor, comspec_is_started_with_slash_c_and_the_line_and_nothing_makes_nul)
{
    scratch_directory dir;
    write_script(dir.file("processor"), "for a in \"$0\" \"$@\"; do printf '[%s]' \"$a\"; done >>\"$LOG\"\necho >>\"$LOG\"\n");
    program_result r = run_one_paragraph(dir, {"COMSPEC=" + dir.file("processor"), "LOG=" + dir.file("log")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_whole_file(dir.file("log")), "[" + dir.file("processor") + "][/c][echo abcde>nul]\n");
    struct stat status {};
    EXPECT_NE(stat(dir.file("nul").c_str(), &status), 0);
}

TEST(command_processor, one_that_cannot_be_started_does_not_stop_the_run)
{
    scratch_directory dir;
    program_result r = run_one_paragraph(dir, {"COMSPEC=" + dir.file("missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("a\r\nb\r\n\x1B[>5l"), std::string::npos);
}

TEST(command_processor, what_it_reads_and_writes_never_touches_the_console_channels)
{
    scratch_directory dir;
    // It tries to talk on both channels and to take the keys still waiting.
    write_script(dir.file("processor"), "echo LEAKED\necho LEAKED >&2\ncat >>\"$LOG\"\necho done >>\"$LOG\"\n");
    program_result r =
        run_one_paragraph(dir, {"COMSPEC=" + dir.file("processor"), "LOG=" + dir.file("log")}, "\rkeys");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.find("LEAKED"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors.find("LEAKED"), std::string::npos) << r.errors;
    EXPECT_EQ(read_whole_file(dir.file("log")), "done\n") << "the processor read the keyboard's keys";
    EXPECT_NE(r.errors.find("a\r\nb\r\n\x1B[>5l"), std::string::npos);
}

// A COMSPEC without a slash is looked for along PATH; a program of that name in
// the current directory (the text's folder) is never run, not even for an empty
// or relative element of PATH, which a shell would take from there.
TEST(command_processor, a_name_without_a_slash_is_found_along_path_and_never_in_the_current_directory)
{
    struct path_case {
        std::string path;      // PATH, with "BIN" for the folder that holds a processor
        std::string which;     // the processor that runs, or "" for none
    };
    const std::vector<path_case> cases = {
        {"BIN", "bin"},
        {"/nonexistent:BIN", "bin"},
        {":BIN", "bin"},
        {"BIN:", "bin"},
        {".:BIN", "bin"},
        {"", ""},
        {":", ""},
        {".", ""},
        {"/nonexistent", ""},
    };
    for (const path_case& c : cases) {
        scratch_directory dir;
        mkdir(dir.file("bin").c_str(), 0755);
        for (const std::string& where : {std::string("bin"), std::string("cwd")})
            write_script(where == "bin" ? dir.file("bin/processor") : dir.file("processor"),
                         "printf '" + where + " [%s][%s]' \"$1\" \"$2\" >>\"$LOG\"\n");
        std::string path = c.path;
        for (size_t at = path.find("BIN"); at != std::string::npos; at = path.find("BIN"))
            path.replace(at, 3, dir.file("bin"));
        program_result r = run_one_paragraph(dir, {"COMSPEC=processor", "PATH=" + path, "LOG=" + dir.file("log")});
        EXPECT_EQ(r.status, 1) << "PATH=" << c.path;
        std::string expected = c.which.empty() ? "" : c.which + " [/c][echo abcde>nul]";
        EXPECT_EQ(read_whole_file(dir.file("log")), expected) << "PATH=" << c.path;
        EXPECT_NE(r.errors.find("a\r\nb\r\n\x1B[>5l"), std::string::npos) << "PATH=" << c.path;
    }
}

}  // namespace
