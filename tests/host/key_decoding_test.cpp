// The host's decoder of what a terminal sends on the keyboard's line. Every
// encoding terminals use for Home must give the PC-98's HOME/CLR code, the key
// that shows the line number at the time-up prompt; Alt (or Meta) with a key,
// which a terminal sends as ESC and the key, must never read as the Escape that
// ends a prompt.
#include <string>

#include <gtest/gtest.h>

#include "machine/host/keyboard/terminal_input.h"

namespace {

constexpr int home_clear = 0x1A;
constexpr int escape = 0x1B;

input_item decode(const std::string& bytes, bool at_end)
{
    return parse_input(reinterpret_cast<const byte*>(bytes.data()), bytes.size(), false, at_end);
}

struct encoding {
    const char* bytes;
    const char* terminal;
};

TEST(key_decoding, every_home_encoding_is_home_clear_and_takes_its_whole_sequence)
{
    const encoding homes[] = {
        {"\x1B[H", "xterm, normal cursor keys"},
        {"\x1BOH", "xterm, application cursor keys"},
        {"\x1B[1~", "the Linux console, screen, tmux"},
        {"\x1B[7~", "rxvt"},
    };
    for (const encoding& home : homes) {
        std::string sequence = home.bytes;
        for (bool at_end : {false, true}) {
            input_item item = decode(sequence, at_end);
            EXPECT_EQ(item.kind, input_kind::key) << home.terminal;
            EXPECT_EQ(item.key, home_clear) << home.terminal;
            EXPECT_EQ(item.length, sequence.size()) << home.terminal;
        }
        // Typed ahead of another key, Home still ends where its sequence does.
        input_item ahead = decode(sequence + "a", false);
        EXPECT_EQ(ahead.key, home_clear) << home.terminal;
        EXPECT_EQ(ahead.length, sequence.size()) << home.terminal;
        // Cut short by a read, it waits for the rest rather than being another key.
        EXPECT_EQ(decode(sequence.substr(0, sequence.size() - 1), false).kind, input_kind::incomplete)
            << home.terminal;
    }
}

TEST(key_decoding, other_keys_of_the_same_shape_are_not_home)
{
    const encoding others[] = {
        {"\x1B[F", "End"},
        {"\x1BOF", "End, application cursor keys"},
        {"\x1B[4~", "End, the Linux console"},
        {"\x1B[8~", "End, rxvt"},
        {"\x1B[2~", "Insert"},
        {"\x1B[17~", "F6: a 7 that is not the whole parameter"},
        {"\x1B[11~", "F1 on rxvt: a 1 that is not the whole parameter"},
    };
    for (const encoding& other : others) {
        input_item item = decode(other.bytes, false);
        EXPECT_EQ(item.kind, input_kind::key) << other.terminal;
        EXPECT_NE(item.key, home_clear) << other.terminal;
        EXPECT_NE(item.key, escape) << other.terminal;
        EXPECT_EQ(item.length, std::string(other.bytes).size()) << other.terminal;
    }
}

TEST(key_decoding, alt_with_a_key_is_one_key_that_is_not_escape)
{
    // Every printable key but [ and O, which begin the sequences of other keys.
    for (int c = 0x20; c <= 0x7E; ++c) {
        if (c == '[' || c == 'O')
            continue;
        std::string bytes = {'\x1B', static_cast<char>(c)};
        for (bool at_end : {false, true}) {
            input_item item = decode(bytes, at_end);
            EXPECT_EQ(item.kind, input_kind::key) << "Alt with " << static_cast<char>(c);
            EXPECT_EQ(item.length, 2u) << "Alt with " << static_cast<char>(c);
            EXPECT_EQ(item.key, other_key) << "Alt with " << static_cast<char>(c);
        }
    }
}

TEST(key_decoding, each_arrow_gives_its_own_code_and_none_is_home_clear)
{
    // The PC-98's cursor keys: up 0Bh, down 0Ah, right 0Ch, left 08h. Only
    // HOME/CLR shows the line number at the time-up prompt.
    struct arrow {
        char final;
        int code;
        const char* name;
    };
    const arrow arrows[] = {{'A', 0x0B, "up"}, {'B', 0x0A, "down"}, {'C', 0x0C, "right"}, {'D', 0x08, "left"}};
    for (const arrow& a : arrows) {
        // Normal and application cursor keys, and with Shift as xterm sends it.
        for (std::string lead : {"\x1B[", "\x1BO", "\x1B[1;2"}) {
            std::string sequence = lead + a.final;
            input_item item = decode(sequence, false);
            EXPECT_EQ(item.kind, input_kind::key) << a.name << " as " << sequence.substr(1);
            EXPECT_EQ(item.key, a.code) << a.name << " as " << sequence.substr(1);
            EXPECT_EQ(item.length, sequence.size()) << a.name << " as " << sequence.substr(1);
            EXPECT_NE(item.key, home_clear) << a.name << " as " << sequence.substr(1);
        }
    }
}

TEST(key_decoding, a_lone_escape_is_escape_once_nothing_follows)
{
    EXPECT_EQ(decode("\x1B", false).kind, input_kind::incomplete);
    input_item alone = decode("\x1B", true);
    EXPECT_EQ(alone.kind, input_kind::key);
    EXPECT_EQ(alone.key, escape);
    EXPECT_EQ(alone.length, 1u);
    // Escape twice: the first is a key of its own, and so is the second.
    input_item first = decode("\x1B\x1B", false);
    EXPECT_EQ(first.key, escape);
    EXPECT_EQ(first.length, 1u);
}

}  // namespace
