// Standard output redirected to a file collects in blocks of 512 bytes, as
// MS-DOS does for a file: nothing reaches the file until a block is full, each
// full block goes out whole, and the rest at the flush before a command or at
// the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/host/console.h"
#include "machine/machine.h"
#include "tests/host/program_run.h"

namespace {

off_t size_of(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

}  // namespace

TEST(standard_output, redirected_to_a_file_goes_out_in_blocks_of_512_bytes)
{
    scratch_directory scratch;
    std::string out = scratch.file("out");
    int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    close(file);
    channels_start();

    for (int i = 0; i < 102; ++i)
        output_print("%s", "abcde");  // 510 bytes
    EXPECT_EQ(size_of(out), 0);
    output_print("%s", "abcdefghij\n");  // 12 bytes in text mode: 522 in all
    EXPECT_EQ(size_of(out), 512);
    flush_standard_output();
    EXPECT_EQ(size_of(out), 522);

    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string bytes = read_whole_file(out);
    EXPECT_EQ(bytes.substr(510), "abcdefghij\r\n");
}
