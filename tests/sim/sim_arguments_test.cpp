// The argument vector as MS-DOS start-up builds it from the command tail.
#include "tests/sim/console_helpers.h"

namespace {

using strings = std::vector<std::string>;

// The arguments after the program path.
strings arguments(std::string_view tail)
{
    strings all = sim_build_arguments(tail);
    EXPECT_EQ(all.at(0), "A:\\VELKORN.EXE");
    return strings(all.begin() + 1, all.end());
}

class argument_vector_rules : public ::testing::Test {
protected:
    void SetUp() override { sim_reset(); }
};

TEST_F(argument_vector_rules, blanks_quotes_and_escaped_quotes)
{
    struct {
        std::string tail;
        strings args;
    } cases[] = {
        {"", {}},
        {"15 A.TXT", {"15", "A.TXT"}},
        {" \t15\t A.TXT \r", {"15", "A.TXT"}},
        // /D。^　 in quotes: the quotes go, the full-width space stays.
        {"15T \"/D\x81\x42^\x81\x40\" BOOK.TXT", {"15T", "/D\x81\x42^\x81\x40", "BOOK.TXT"}},
        {"/D\\\"x", {"/D\"x"}},
        {"/D\"x y\"", {"/D", "x", "y"}},
        {"\"a b\"c", {"a b", "c"}},
        {"\"\" x", {"", "x"}},
        {"\"open to the end", {"open to the end"}},
        {"\"a\\\"b\" c", {"a\"b", "c"}},
        {"a\\b \\", {"a\\b", "\\"}},
        // 表 ends in 5Ch: that backslash is a second byte and escapes nothing.
        {"\x95\x5C\"x y\"", {"\x95\x5C", "x", "y"}},
        {"\"\x95\x5C\" z", {"\x95\x5C", "z"}},
        // The byte after a lead byte is never a blank or a quote.
        {"\x81 x\x81\"y", {"\x81 x\x81\"y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arguments(c.tail), c.args) << c.tail;
}

TEST_F(argument_vector_rules, tail_is_at_most_127_bytes)
{
    EXPECT_EQ(arguments(std::string(126, 'a') + " BC"), strings{std::string(126, 'a')});
    EXPECT_EQ(arguments(std::string(125, 'a') + " BC"), (strings{std::string(125, 'a'), "B"}));
    EXPECT_EQ(arguments(std::string(200, 'a')), strings{std::string(127, 'a')});
}

TEST_F(argument_vector_rules, wildcards_expand_to_the_ordinary_files_found)
{
    // Made out of name order: the search gives directory (creation) order.
    sim_make_file("A2.TXT", "");
    sim_make_file("A1.TXT", "");
    sim_make_file("B.TXT", "");
    sim_make_directory("A3.TXT");
    sim_make_file("SUB\\A1.TXT", "");
    sim_make_file("SUB\\A2.TXT", "");
    sim_make_file("SUB\\c.txt", "");
    struct {
        std::string tail;
        strings args;
    } cases[] = {
        {"5 A?.TXT", {"5", "A2.TXT", "A1.TXT"}},
        {"5 a?.txt", {"5", "A2.TXT", "A1.TXT"}},
        {"5 \"A?.TXT\"", {"5", "A?.TXT"}},
        {"5 C?.TXT", {"5", "C?.TXT"}},
        {"SUB\\A?.TXT", {"SUB\\A1.TXT", "SUB\\A2.TXT"}},
        {"sub\\*.*", {"sub\\A1.TXT", "sub\\A2.TXT", "sub\\C.TXT"}},
        {"A:*.TXT", {"A:A2.TXT", "A:A1.TXT", "A:B.TXT"}},
        {"NOSUB\\*.TXT", {"NOSUB\\*.TXT"}},
        {"A*", {"A*"}},                        // no extension in the pattern: only names without one
        {"A\\\"?.TXT", {"A\"?.TXT"}},           // an escaped quote keeps it from the search
        {"\"x\"A?.TXT", {"x", "A2.TXT", "A1.TXT"}},
        {"A?.TXT\"B*.TXT", {"A2.TXT", "A1.TXT", "B.TXT"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arguments(c.tail), c.args) << c.tail;
}

TEST_F(argument_vector_rules, wildcards_match_as_ms_dos_names_do)
{
    sim_make_file("A.TXT", "");
    sim_make_file("README", "");
    sim_make_file("READ.ME", "");
    sim_make_file("LONGNAME.DOC", "");
    sim_make_file("much-too-long-name.txt", "");  // not an MS-DOS name: never found
    sim_make_file("x.c", "");
    struct {
        std::string pattern;
        strings found;
    } cases[] = {
        {"A?.TXT", {"A.TXT"}},  // "?" also matches the end of the name
        {"*", {"README"}},
        {"READ*", {"README"}},
        {"READ.*", {"READ.ME"}},
        {"*.*", {"A.TXT", "README", "READ.ME", "LONGNAME.DOC", "X.C"}},
        {"LONGNAMEXYZ.DOC?", {"LONGNAME.DOC"}},  // each part is cut to 8 and 3 bytes
        {"L*E.DOC", {"LONGNAME.DOC"}},           // what follows "*" in its part is not looked at
        {"?.C", {"X.C"}},
        {"*.TX?", {"A.TXT"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arguments(c.pattern), c.found) << c.pattern;
}

TEST_F(argument_vector_rules, wildcards_find_names_whose_second_bytes_look_like_forbidden_characters)
{
    // ソ 83h 5Ch, ポ 83h 7Ch, 表 95h 5Ch: a backslash and a bar as second bytes.
    const char* names[] = {"\x83\x5C.TXT", "\x83\x7C.TXT", "\x95\x5C\x83\x5C.TXT", "A\x95\x5C.TXT"};
    for (const char* name : names)
        sim_make_file(name, "");
    sim_make_file("A|.TXT", "");  // a bar of its own is still no MS-DOS name
    struct {
        std::string pattern;
        strings found;
    } cases[] = {
        {"*.TXT", {names[0], names[1], names[2], names[3]}},
        {"??.TXT", {names[0], names[1]}},  // "?" stands for one byte, of a pair or not
        {"???.TXT", {names[0], names[1], names[3]}},
        {"A*.TXT", {names[3]}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arguments(c.pattern), c.found) << c.pattern;
}

TEST_F(argument_vector_rules, argument_vector_gives_the_built_vector)
{
    sim_build_arguments("15 /dxy A.TXT");
    int count = 0;
    byte** args = nullptr;
    argument_vector(count, args);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(reinterpret_cast<char*>(args[2]), "/dxy");
    EXPECT_EQ(args[4], nullptr);
    args[2][0] = 'X';  // the program may change its arguments in place
    EXPECT_EQ(args[2][0], 'X');
}

}  // namespace
