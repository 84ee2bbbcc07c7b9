// The start screen, and the files shown byte by byte with their header lines.
#include "run/run.h"
#include "tests/sim/run_helpers.h"

namespace {

const std::string banner = " 時間指定で一時停止&段落でトーン VELKORN";
const std::string start_prompt = "  リターンキーでスタート";
const std::string notice_katakana = "ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ";

std::string header(const std::string& name)
{
    return "        ファイルは  " + name;
}

// The error stream from the start key on: what the files showed, then the end.
std::string shown_after_start()
{
    std::string shown;
    bool started = false;
    for (const sim_write& w : sim_writes()) {
        if (w.channel == channel_error && started)
            shown += w.bytes;
        if (w.channel == channel_direct && w.bytes.find(sjis("ファイルは")) != std::string::npos)
            started = true;
    }
    return shown;
}

struct start_case {
    const char* minutes;
    int notice_columns;
};

class start_screen : public run_test, public ::testing::WithParamInterface<start_case> {};

TEST_P(start_screen, notice_hidden_and_prompt_beside_it)
{
    const start_case& c = GetParam();
    sim_make_file("A.TXT", "");
    sim_type("\x1B");
    ASSERT_EQ(sim_run(std::string(c.minutes) + " A.TXT"), 1);

    // The notice went through the error stream in the secret attribute.
    std::string notice = "\x1B[16m\x1B[>5h " + std::string(c.minutes) + sjis(notice_katakana) + "\x1B[>5l\x1B[m";
    EXPECT_EQ(sim_channel_bytes(channel_error).substr(0, notice.size()), notice);
    EXPECT_EQ(sim_row_text(0), banner);
    // Before the Escape erased it, the prompt stood to the right of the notice's
    // invisible columns; the screen after the erase keeps the notice's cells.
    for (int column = 0; column < c.notice_columns; ++column)
        EXPECT_FALSE(sim_visible(1, column) && sim_row_bytes(1)[column] != ' ') << "column " << column;
    EXPECT_TRUE(console.cursor_shown);
}

INSTANTIATE_TEST_SUITE_P(table, start_screen,
                         ::testing::Values(start_case{"5", 51}, start_case{"15", 52}, start_case{"150", 53}));

TEST_F(run_test, start_prompt_stands_right_of_the_notice_until_a_key)
{
    sim_make_file("A.TXT", "");
    std::vector<std::string> at_prompt;
    int cursor_row = -1, cursor_column = -1;
    bool cursor_was_shown = false;
    // Right after the start key is read, before the program acts on it.
    sim_when(sim_key_reads, 1, [&] {
        at_prompt = visible_rows(3);
        cursor_row = console.row;
        cursor_column = console.column;
        cursor_was_shown = console.cursor_shown;
    });
    sim_type("\r");
    ASSERT_EQ(sim_run("15 A.TXT"), 1);
    ASSERT_EQ(at_prompt.size(), 3u);
    EXPECT_EQ(at_prompt[0], banner);
    EXPECT_EQ(at_prompt[1], std::string(52, ' ') + start_prompt);
    EXPECT_EQ(at_prompt[2], "");
    EXPECT_EQ(cursor_row, 1);
    EXPECT_EQ(cursor_column, 0);
    EXPECT_TRUE(cursor_was_shown);
}

TEST_F(run_test, escape_at_start_erases_the_prompt_and_keeps_the_screen)
{
    sim_make_file("A.TXT", "hello\n");
    sim_type("\x1B");
    EXPECT_EQ(sim_run("15 A.TXT"), 1);
    EXPECT_EQ(sim_row_text(0), banner);
    EXPECT_EQ(sim_row_text(1, true), "");
    EXPECT_EQ(sim_channel_bytes(channel_output), "\x1B[0K");
    // No file was shown.
    EXPECT_EQ(sim_opens().size(), 1u);
}

TEST_F(run_test, any_other_key_clears_and_shows_the_file)
{
    sim_make_file("A.TXT", "A\r\r\nB\x1AZ\n");
    sim_type("x");
    EXPECT_EQ(sim_run("15 A.TXT"), 1);
    EXPECT_EQ(sim_row_text(0), header("A.TXT"));
    EXPECT_EQ(sim_row_text(1), "A");
    EXPECT_EQ(sim_row_text(2), "B");
    EXPECT_EQ(shown_after_start(), "A\r\nB" + restore_sequence);
    EXPECT_EQ(line_no, 2);
}

TEST_F(run_test, files_in_turn_with_a_missing_one_skipped_in_silence)
{
    sim_make_file("A.TXT", "A\r\nB\r\n");
    sim_make_file("B.TXT", "");
    sim_make_file("C.TXT", "\xE6\x97\xA5" "\n");  // not Shift-JIS: shown as it is
    sim_type("\r");
    EXPECT_EQ(sim_run("5 A.TXT NOFILE.TXT B.TXT C.TXT"), 1);
    std::vector<std::string> expected = {header("A.TXT"), "A", "B", header("B.TXT"), header("C.TXT")};
    std::vector<std::string> rows = visible_rows(5);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(shown_after_start(), "A\r\nB\r\n\xE6\x97\xA5\r\n" + restore_sequence);
    EXPECT_EQ(line_no, 4);  // line feeds count across files
}

TEST_F(run_test, bare_paragraph_option_still_shows_every_file)
{
    sim_make_file("A.TXT", "one\n");
    sim_make_file("B.TXT", "two\n");
    sim_type("\r");
    EXPECT_EQ(sim_run("5 /D A.TXT B.TXT"), 1);
    EXPECT_EQ(visible_rows(4), (std::vector<std::string>{header("A.TXT"), "one", header("B.TXT"), "two"}));
    EXPECT_EQ(commands_named("echo abcde>nul"), 0);
}

}  // namespace
