// The time-up pause: the alarm melody until space with T, the continue prompt and
// its keys, and the prompt's layout at one, two and three digits of minutes.
#include <algorithm>

#include "run/run.h"
#include "tests/sim/run_helpers.h"

namespace {

const std::string announcement_15 = "  指定の 15分が経過しました  スペースキーを押すと音が止まります";

std::string prompt(int minutes)
{
    return " 指定の " + std::to_string(minutes) + "分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)";
}

uint64_t pause_started_at;

// A file whose first line end comes after any limit: 11 bytes at 1000 s each;
// the rest takes no time, so the pause comes once.
void make_long_first_line(const std::string& rest = "rest\n")
{
    sim_set_error_byte_cost_ms(1000000);
    sim_when(sim_error_line_feeds, 1, [] {
        sim_set_error_byte_cost_ms(0);
        pause_started_at = sim_now_ms();
    });
    sim_make_file("A.TXT", "aaaaaaaaaa\n" + rest);
}

uint64_t pause_start()
{
    return pause_started_at;
}

struct note {
    uint64_t at;  // from the start of the pause
    sim_sound_kind kind;
    int hz;
};

// The melody's beeper events relative to the pause; the end's reset left out.
std::vector<note> melody()
{
    std::vector<note> notes;
    uint64_t start = pause_start();
    const std::vector<sim_sound>& s = sim_sounds();
    for (size_t i = 0; i + 2 < s.size(); ++i)  // the last two are the end's reset
        if (s[i].ms >= start && s[i].kind != sim_bell)
            notes.push_back({s[i].ms - start, s[i].kind, s[i].hz});
    return notes;
}

bool operator==(const note& a, const note& b)
{
    return a.at == b.at && a.kind == b.kind && (a.kind != sim_beeper_on || a.hz == b.hz);
}

void PrintTo(const note& n, std::ostream* os)
{
    *os << n.at << (n.kind == sim_beeper_on ? " on " : " off ") << n.hz;
}

std::vector<note> phrase(uint64_t at, std::vector<int> pitches)
{
    std::vector<note> notes;
    uint64_t t = at;
    for (size_t i = 0; i < pitches.size(); ++i) {
        notes.push_back({t, sim_beeper_on, pitches[i]});
        t += i + 1 < pitches.size() ? 250 : 500;
    }
    notes.push_back({t, sim_beeper_off, 0});
    return notes;
}

std::vector<note> rising(uint64_t at)
{
    return phrase(at, {880, 1175, 1480, 1760});
}

std::vector<note> falling(uint64_t at)
{
    return phrase(at, {1760, 1480, 1175, 880});
}

std::vector<note> reset(uint64_t at)
{
    return {{at, sim_beeper_on, 2000}, {at, sim_beeper_off, 0}};
}

std::vector<note> operator+(std::vector<note> a, const std::vector<note>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(run_test, without_tone_the_prompt_comes_at_once)
{
    make_long_first_line();
    std::vector<std::string> at_prompt;
    sim_when(sim_key_reads, 2, [&] { at_prompt = visible_rows(4); });
    sim_type("\r ");
    EXPECT_EQ(sim_run("5 A.TXT"), 1);
    EXPECT_TRUE(sim_commands().empty());
    EXPECT_TRUE(melody().empty());
    ASSERT_EQ(at_prompt.size(), 4u);
    EXPECT_EQ(at_prompt[2], prompt(5));
    // The key erased the prompt and the file went on on the same line.
    EXPECT_EQ(sim_row_text(2), "rest");
    EXPECT_EQ(sim_row_text(3), "");
}

TEST_F(run_test, with_tone_the_announcement_stays_red_while_the_melody_plays)
{
    make_long_first_line();
    sim_set_command_result(0, 40);  // the command processor takes 40 ms
    sim_type("\r");
    std::vector<std::string> during_melody;
    int colour = -1;
    uint64_t space_at = 0;
    sim_when(sim_error_line_feeds, 1, [&] {
        space_at = sim_now_ms() + 1000;
        sim_type_at(space_at, ' ');
        sim_type_at(space_at + 5000, '\r');  // answers the continue prompt
    });
    sim_when(sim_key_reads, 2, [&] {
        during_melody = visible_rows(3);
        colour = sim_colour(2, 2);
    });
    EXPECT_EQ(sim_run("15T A.TXT"), 1);

    ASSERT_EQ(sim_commands().size(), 1u);
    EXPECT_EQ(sim_commands()[0].line, "echo abcdefg>nul");
    EXPECT_EQ(sim_commands()[0].ms, pause_start());
    // The command's 40 ms, five waits of 100 ms, then the melody.
    EXPECT_EQ(melody(), rising(540) + reset(2040));
    EXPECT_NE(sim_channel_bytes(channel_output).find(" \x1B[1D"), std::string::npos);
    ASSERT_EQ(during_melody.size(), 3u);
    EXPECT_EQ(during_melody[2], announcement_15);
    EXPECT_EQ(colour, 2);  // red, in the screen's G R B order
}

TEST_F(run_test, a_letter_during_a_phrase_then_space_gives_one_more_phrase)
{
    make_long_first_line();
    sim_type("\r");
    sim_when(sim_error_line_feeds, 1, [] {
        uint64_t now = sim_now_ms();
        sim_type_at(now + 1000, 'a');
        sim_type_at(now + 1100, ' ');
        sim_type_at(now + 1200, '\r');
    });
    EXPECT_EQ(sim_run("15T A.TXT"), 1);
    EXPECT_EQ(melody(), rising(500) + falling(2000) + reset(3500));
    EXPECT_EQ(sim_keys_left(), 0u);
}

TEST_F(run_test, keys_typed_ahead_stop_the_melody_then_answer_the_prompt)
{
    make_long_first_line();
    sim_type("\r x");
    EXPECT_EQ(sim_run("5T A.TXT"), 1);
    EXPECT_EQ(melody(), rising(500) + reset(2000));
    EXPECT_EQ(sim_keys_left(), 0u);
    EXPECT_EQ(sim_row_text(2), "rest");
}

struct layout_case {
    int minutes;
    std::vector<std::string> rows;  // rows 2 onward at the end, visible text
};

void PrintTo(const layout_case& c, std::ostream* os)
{
    *os << c.minutes << " minutes";
}

class prompt_layout : public run_test, public ::testing::WithParamInterface<layout_case> {};

TEST_P(prompt_layout, after_three_ctrl_z_and_a_space)
{
    const layout_case& c = GetParam();
    make_long_first_line("more\n");
    sim_type("\r\x1A\x1A\x1A ");
    ASSERT_EQ(sim_run(std::to_string(c.minutes) + " A.TXT"), 1);

    std::vector<std::string> rows;
    for (size_t r = 0; r < c.rows.size(); ++r)
        rows.push_back(sim_row_text(2 + static_cast<int>(r), true));
    EXPECT_EQ(rows, c.rows);
    // Prompts are yellow.
    if (c.minutes >= 10) {
        EXPECT_EQ(sim_colour(2, 1), 6);
    }

    // Each Ctrl-Z: the line number in cyan, 700 ms, the bell.
    const std::string shown = sjis("\x1B[0K\x1B[22m  2 行目 \r\x1B[m") + "\a";
    const std::string& out = sim_channel_bytes(channel_output);
    size_t count = 0;
    for (size_t at = out.find(shown); at != std::string::npos; at = out.find(shown, at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    std::vector<uint64_t> bells;
    for (const sim_sound& s : sim_sounds())
        if (s.kind == sim_bell)
            bells.push_back(s.ms);
    ASSERT_EQ(bells.size(), 3u);
    uint64_t start = pause_start();
    EXPECT_EQ(bells, (std::vector<uint64_t>{start + 700, start + 1400, start + 2100}));
}

std::string without_paren(const std::string& text)
{
    return text.substr(0, text.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    table, prompt_layout,
    ::testing::Values(
        // 79 columns: the prompt covers its own line, and the erase clears it.
        layout_case{5, {"more", ""}},
        // 80 columns: each prompt pushes the cursor one line lower; they stay.
        layout_case{15, {prompt(15), prompt(15), prompt(15), prompt(15), "more", ""}},
        // 81 columns: the ")" goes to the next line, where the next copy or the
        // erase covers it.
        layout_case{150, {without_paren(prompt(150)), without_paren(prompt(150)), without_paren(prompt(150)),
                          without_paren(prompt(150)), "more", ""}}));

TEST_F(run_test, ctrl_z_shows_the_line_number_as_a_signed_16_bit_value)
{
    sim_make_file("A.TXT", std::string(32767, '\n') + "end\n");
    sim_when(sim_error_line_feeds, 32767, [] { sim_shift_clock(1000); });
    sim_type("\r\x1A ");
    EXPECT_EQ(sim_run("1 A.TXT"), 1);
    EXPECT_NE(sim_channel_bytes(channel_output).find(sjis("  -32768 行目 ")), std::string::npos);
    EXPECT_EQ(line_no, -32767);
}

TEST_F(run_test, escape_at_the_prompt_ends_the_run_there)
{
    make_long_first_line("NOT SHOWN\n");
    sim_make_file("B.TXT", "b\n");
    sim_type("\r\x1B");
    EXPECT_EQ(sim_run("5 A.TXT B.TXT"), 1);
    const std::string& errors = sim_channel_bytes(channel_error);
    EXPECT_EQ(errors.find("NOT SHOWN"), std::string::npos);
    EXPECT_EQ(errors.substr(errors.size() - restore_sequence.size()), restore_sequence);
    for (const sim_open& o : sim_opens())
        EXPECT_NE(o.name, "B.TXT");
    const std::string& out = sim_channel_bytes(channel_output);
    EXPECT_EQ(out.substr(out.size() - 4), "\x1B[0K");
}

}  // namespace
