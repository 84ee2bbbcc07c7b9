// The host's decoder of what a terminal sends on the keyboard's line. Every
// encoding terminals use for Home must give the PC-98's HOME/CLR code, the key
// that shows the line number at the time-up prompt; Alt (or Meta) with a key,
// which a terminal sends as ESC and the key, must never read as the Escape that
// ends a prompt. The answers to the program's queries are taken whole, however
// long or broken, while they are awaited: none of their bytes is a key.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/host/keyboard/terminal_input.h"

namespace {

constexpr int home_clear = 0x1A;
constexpr int escape = 0x1B;

input_item decode(const std::string& bytes, bool at_end)
{
    return parse_input(reinterpret_cast<const byte*>(bytes.data()), bytes.size(), answers_awaited{}, at_end);
}

// The items that bytes make, read as a terminal's reader reads them: each at
// the bytes after the one before, the rest of an answer past its bound
// carried from one to the next; at_end for the last.
std::vector<input_item> items_of(const std::string& bytes, answers_awaited awaited)
{
    std::vector<input_item> items;
    size_t at = 0;
    while (at < bytes.size()) {
        input_item item = parse_input(reinterpret_cast<const byte*>(bytes.data()) + at, bytes.size() - at, awaited, true);
        items.push_back(item);
        awaited.rest = item.rest;
        at += item.length;
    }
    return items;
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

struct answer_case {
    std::string bytes;
    size_t answer_length;  // the bytes the answer takes, the rest dropped; 0: all of them
    int red;               // the value read, -1: unreadable
};

TEST(key_decoding, a_background_answer_is_taken_whole_however_it_ends_and_past_its_bound_is_dropped)
{
    const std::string zeros(3000, '0');
    const answer_case cases[] = {
        {"\x1B]11;rgb:ffff/0000/0000\x1B\\", 0, 65535},
        {"\x1B]11;rgb:ff/00/00\x07", 0, 65535},
        {"\x1B]11;rgb:ff/00/00\x9C", 0, 65535},              // the C1 ST
        {"\x1B]11;rgb:ff/00/00", 0, 65535},                   // cut short: as it stands
        {"\x1B]11;rgb:ff/00/00\x1B", 0, 65535},               // cut after its final ESC
        {"\x1B]11;rgb:\xFF\x80\x01/00/00\x07", 0, -1},       // bytes no answer holds
        {"\x1B]11;\r\n\x1B\\", 0, -1},
        {"\x1B]11;rgb:\x1Ba\x1B]/00/00\x07", 0, -1},           // escapes in it that begin no key
        {"\x1B]11;rgb:" + zeros + "\x07", 64, -1},              // past the bound
        {"\x1B]11;rgb:" + zeros + "\x1B\\", 64, -1},
        {"\x1B]11;rgb:" + zeros, 64, -1},                      // past the bound with no end
    };
    answers_awaited awaited;
    awaited.background = true;
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 30));
        std::vector<input_item> items = items_of(c.bytes, awaited);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].kind, input_kind::background_answer);
        EXPECT_EQ(items[0].length, c.answer_length == 0 ? c.bytes.size() : c.answer_length);
        EXPECT_EQ(items[0].values[0], c.red);
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_EQ(items[i].kind, input_kind::dropped);
    }
    // An answer with no end before the cursor's: each taken as itself.
    std::vector<input_item> items = items_of("\x1B]11;rgb:" + zeros + "\x1B[5;1Rx", awaited);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, input_kind::background_answer);
    EXPECT_EQ(items[1].kind, input_kind::dropped);
    EXPECT_EQ(items[2].kind, input_kind::cursor_answer);
    EXPECT_EQ(items[2].values[0], 5);
    EXPECT_EQ(items[3].key, 'x');
    // Cut after its final ESC with the cursor's answer behind: no Escape.
    items = items_of("\x1B]11;rgb:0/0/0\x1B\x1B[5;1R", awaited);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].length, 15u);
    EXPECT_EQ(items[1].kind, input_kind::cursor_answer);
    // While it may still be ended by ESC \, a final ESC waits.
    EXPECT_EQ(parse_input(reinterpret_cast<const byte*>("\x1B]11;rgb:0/0/0\x1B"), 15, awaited, false).kind,
              input_kind::incomplete);
}

TEST(key_decoding, past_its_bound_a_cursor_answer_is_dropped_and_unasked_it_stays_keys)
{
    const std::string long_answer = "\x1B[" + std::string(200, '1') + ";1R";
    answers_awaited awaited;
    awaited.cursor = true;
    std::vector<input_item> items = items_of(long_answer + "x", awaited);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, input_kind::cursor_answer);
    EXPECT_EQ(items[1].kind, input_kind::dropped);
    EXPECT_EQ(items[2].key, 'x');
    EXPECT_EQ(decode("\x1B[1;2;3R", false).kind, input_kind::key);  // unasked: a key
    EXPECT_EQ(parse_input(reinterpret_cast<const byte*>("\x1B[1;2;3R"), 9, awaited, false).kind,
              input_kind::cursor_answer);
    // Unasked, ESC ] is Alt with ], and an answer's bytes are keys as typed.
    input_item alt = decode("\x1B]11;rgb:0/0/0\x07", false);
    EXPECT_EQ(alt.kind, input_kind::key);
    EXPECT_EQ(alt.length, 2u);
    // Asked, a string that is not the background's is Alt with ] too.
    awaited.background = true;
    EXPECT_EQ(parse_input(reinterpret_cast<const byte*>("\x1B]2;t\x07"), 7, awaited, false).length, 2u);
}

}  // namespace
