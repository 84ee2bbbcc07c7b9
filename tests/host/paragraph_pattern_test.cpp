// A paragraph pattern as long as a Linux argument allows, far longer than any
// PC-98 command tail, through the built program.
#include <gtest/gtest.h>

#include "tests/host/program_run.h"

namespace {

std::string frame(const std::string& text)
{
    return std::string("\x02\x84") + text + "\x03";
}

TEST(paragraph_pattern, a_pattern_past_the_16_bit_positions_is_matched_to_its_end)
{
    scratch_directory dir;
    // 40,000 bytes: the position passes 32,767 before the pattern completes. The
    // text holds the pattern once, then a near miss that steps back from deep in it.
    std::string pattern(39999, 'a');
    pattern += 'b';
    std::string near_miss(33000, 'a');
    write_whole_file(dir.file("text.txt"), pattern + "\n" + near_miss + "c\n");
    program_result r = run_program({"15", "/d" + pattern, dir.file("text.txt")},
                                   {"VELKORN_SPEECH_DEVICE=" + dir.file("speech.log")}, "\r");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors.find("Sanitizer"), std::string::npos) << r.errors.substr(r.errors.size() > 3000 ? r.errors.size() - 3000 : 0);
    std::string one_signal = frame("0001") + frame("0001") + frame("0001") + frame("0001");
    EXPECT_EQ(read_whole_file(dir.file("speech.log")), one_signal);
}

}  // namespace
