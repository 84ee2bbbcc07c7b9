// The shell's arguments as the program sees them: in code page 932.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host/command_line/arguments.h"

namespace {

std::vector<std::string> converted(std::vector<std::string> typed)
{
    std::vector<char*> values;
    for (std::string& t : typed)
        values.push_back(t.data());
    arguments_start(static_cast<int>(values.size()), values.data());
    int count;
    byte** args;
    argument_vector(count, args);
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i)
        seen.emplace_back(reinterpret_cast<char*>(args[i]));
    EXPECT_EQ(args[count], nullptr);
    return seen;
}

TEST(arguments, utf8_arguments_reach_the_program_in_code_page_932)
{
    // The test runs in the C locale, which counts as UTF-8.
    std::vector<std::string> seen = converted({
        "velkorn",
        "15T",
        "/D\xE3\x80\x82^\xE3\x80\x80",  // "/D。^　"
        "\xEF\xBD\xB6\xEF\xBE\x85",      // "ｶﾅ"
        "\xE3\x80\x9C\xEF\xBD\x9E",      // "〜～": both the wave dash of code page 932
        "\xE2\x91\xA0",                  // "①"
        "caf\xC3\xA9",                   // "café": é has no code page 932 form
        "\xF0\x9F\x98\x80!",             // an emoji
        "bad\xFF",                       // no UTF-8 at all
        "/d\xE9\xAB\x99",                 // "/d髙": in the IBM row, as iconv writes it
    });
    std::vector<std::string> expected = {
        "velkorn", "15T", "/D\x81\x42^\x81\x40", "\xB6\xC5", "\x81\x60\x81\x60", "\x87\x40", "caf?", "?!", "bad?",
        "/d\xFB\xFC",
    };
    EXPECT_EQ(seen, expected);
}

TEST(arguments, a_file_is_opened_by_the_bytes_the_user_typed)
{
    converted({"velkorn", "15", "\xE6\x9C\xAC.txt", "caf\xC3\xA9.txt", "\xE9\xAB\x99.txt"});  // "本.txt", "café.txt", "髙.txt"
    EXPECT_STREQ(original_file_name(reinterpret_cast<const byte*>("\xFB\xFC.txt")), "\xE9\xAB\x99.txt");
    EXPECT_STREQ(original_file_name(reinterpret_cast<const byte*>("\x96\x7B.txt")), "\xE6\x9C\xAC.txt");
    EXPECT_STREQ(original_file_name(reinterpret_cast<const byte*>("caf?.txt")), "caf\xC3\xA9.txt");
    EXPECT_STREQ(original_file_name(reinterpret_cast<const byte*>("other.txt")), "other.txt");
}

}  // namespace
