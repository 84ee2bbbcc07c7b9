// The simulated machine's own services: streams in text mode, redirected standard
// output, keys, the virtual clock, the command processor, ports and the BIOS call.
#include <gtest/gtest-spi.h>

#include "tests/sim/console_helpers.h"

namespace {

using simulated_machine = console_test;

TEST_F(simulated_machine, streams_send_each_line_feed_as_cr_lf)
{
    // The translation works on the formatted text, so a line feed from an argument (%s or %c)
    // gains its CR just like one in the format string.
    error_print("%s%c%d", "ab\ncd", '\n', -7);
    output_print("\x1B[0K\n");
    EXPECT_EQ(sim_channel_bytes(channel_error), "ab\r\ncd\r\n-7");
    EXPECT_EQ(sim_channel_bytes(channel_output), "\x1B[0K\r\n");
    EXPECT_EQ(sim_row_text(0), "ab");
    EXPECT_EQ(sim_row_text(1), "cd");
    EXPECT_EQ(sim_row_text(2), "-7");
    // Both streams move one shared cursor: the error stream left it behind "-7" on row 2, and the
    // output stream's line feed took it to row 3.
    EXPECT_EQ(cursor(), "3,0");

    direct_print("x\ny%c", 0);
    // The explicit length 4 keeps the zero byte that %c produced; without it the expected string
    // would end at "y".
    EXPECT_EQ(sim_channel_bytes(channel_direct), std::string("x\ny\0", 4)) << "the direct console is not translated";
    ASSERT_EQ(sim_writes().size(), 3u);
    EXPECT_EQ(sim_writes()[2].channel, channel_direct);
}

TEST_F(simulated_machine, redirected_output_is_written_in_512_byte_blocks)
{
    sim_redirect_output(true);
    for (int i = 0; i < 300; ++i)
        output_print("%c\n", 'a' + i % 26);  // 900 bytes once translated
    // Each pass gives three bytes (letter, CR, LF), so 300 passes make 900: one full block goes
    // out and 388 bytes stay buffered until something forces them out.
    EXPECT_EQ(sim_output_file_writes(), std::vector<size_t>{512});
    EXPECT_EQ(sim_row_text(0), "") << "redirected output does not reach the screen";

    run_command("echo abcde>nul");
    EXPECT_EQ(sim_output_file_writes(), (std::vector<size_t>{512, 388})) << "written out before a command";

    output_print("tail");
    EXPECT_THROW(exit_program(1), sim_exit);
    EXPECT_EQ(sim_output_file_writes(), (std::vector<size_t>{512, 388, 4})) << "and at the end";
    // The recorded channel holds the translated bytes whether or not they have reached the file,
    // so the two agree only once the exit has written the last 4.
    EXPECT_EQ(sim_output_file(), sim_channel_bytes(channel_output));
}

TEST_F(simulated_machine, keys_come_in_order_and_key_waiting_takes_nothing)
{
    EXPECT_FALSE(key_waiting());
    // The literal is split because "\x1Ba" would be read as a single hex escape.
    sim_type("\x1B" "a");
    sim_type_at(5000, ' ');
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0x1B);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_FALSE(key_waiting()) << "the space is typed later";
    wait_ms(4999);
    EXPECT_FALSE(key_waiting());
    wait_ms(1);
    EXPECT_TRUE(key_waiting());

    sim_type_at(9000, 'z');
    // The space was due at 5000 ms and is read at once; the z is due at 9000 ms, so the second
    // read moves the virtual clock forward by 4000 ms.
    EXPECT_EQ(read_key(), ' ');
    EXPECT_EQ(read_key(), 'z');
    EXPECT_EQ(sim_now_ms(), 9000u) << "a key read waits for the key";
}

// A run that needs a key nobody typed fails its test (with the screen) and ends.
int status_without_keys;

TEST_F(simulated_machine, key_read_with_no_key_left_fails_the_test_and_ends_the_run)
{
    sim_make_file("A.TXT", "text");
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text. No key was typed, so the run fails at its first key read, and sim_run turns the abort
    // into a status instead of letting it reach the test.
    EXPECT_NONFATAL_FAILURE(status_without_keys = sim_run("5 A.TXT"), "read_key with no key left");
    EXPECT_EQ(status_without_keys, sim_run_aborted);
    EXPECT_NONFATAL_FAILURE(sim_run("5 A.TXT"), "function-key line shown:\n  0|");  // with the screen
}

TEST_F(simulated_machine, clock_moves_only_by_waits_and_error_stream_bytes)
{
    int32_t start = now_seconds();
    wait_ms(0);
    EXPECT_EQ(sim_now_ms(), 0u);
    wait_ms(999);
    // The seconds are cut, not rounded: 999 ms still reads as the start second.
    EXPECT_EQ(now_seconds(), start);
    wait_ms(1);
    EXPECT_EQ(now_seconds(), start + 1);

    sim_set_error_byte_cost_ms(250);
    error_print("abc\n");
    // 1000 ms from the waits plus 4 x 250 ms; the CR added before the line feed costs nothing.
    EXPECT_EQ(sim_now_ms(), 2000u) << "four bytes, the line feed counted once";
    output_print("not counted");
    direct_print("not counted");
    EXPECT_EQ(sim_now_ms(), 2000u);

    sim_set_now_seconds(100);
    EXPECT_EQ(now_seconds(), 100);
    sim_shift_clock(-30);
    EXPECT_EQ(now_seconds(), 70);
    wait_ms(65535);
    // 70 + 65 whole seconds; the remaining 535 ms do not show.
    EXPECT_EQ(now_seconds(), 135);
}

TEST_F(simulated_machine, actions_run_at_the_nth_byte_line_feed_or_key)
{
    std::vector<std::string> seen;
    sim_when(sim_error_line_feeds, 2, [&] {
        // The action runs in the middle of the print: the channel already holds the line feed that
        // triggered it, but not yet the "c" after it.
        seen.push_back("second line feed after " + sim_channel_bytes(channel_error));
        sim_shift_clock(-3600);
    });
    sim_when(sim_error_bytes, 3, [&] { seen.push_back("third byte"); });
    sim_when(sim_key_reads, 1, [&] { seen.push_back("first key"); });
    int32_t start = now_seconds();
    error_print("a\nb\nc\n");
    EXPECT_EQ(now_seconds(), start - 3600);
    sim_type("k");
    read_key();
    // The order is that of the events, not of the sim_when calls: the third byte comes before the
    // second line feed, though its action was registered later.
    EXPECT_EQ(seen, (std::vector<std::string>{"third byte", "second line feed after a\r\nb\r\n", "first key"}));
}

TEST_F(simulated_machine, endless_waits_end_the_run)
{
    sim_set_time_limit_ms(10000);
    // Passing a limit does two things, and the nested macros check both: the inner one catches the
    // sim_abort that is thrown, the outer one takes the test failure that is reported.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(wait_ms(10001), sim_abort), "virtual time limit");
    sim_set_port_read_limit(3);
    port_in(0x3DA);
    port_in(0x3DA);
    port_in(0x3DA);
    // The limit is the number of reads allowed, so three pass and the fourth ends the run.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(port_in(0x3DA), sim_abort), "waits for ever");
}

TEST_F(simulated_machine, beeper_and_bell_timeline)
{
    beeper_on(2000);
    beeper_off();
    wait_ms(30);
    beeper_on(1200);
    output_print("\a");
    wait_ms(30);
    direct_print("\a");
    beeper_off();
    const auto& s = sim_sounds();
    // Bells and beeper changes share one list in order of time: two events at 0 ms, two at 30 ms
    // and two at 60 ms.
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].kind, sim_beeper_on);
    EXPECT_EQ(s[0].hz, 2000);
    EXPECT_EQ(s[1].kind, sim_beeper_off);
    EXPECT_EQ(s[2].ms, 30u);
    EXPECT_EQ(s[2].hz, 1200);
    EXPECT_EQ(s[3].kind, sim_bell);
    EXPECT_EQ(s[3].ms, 30u);
    EXPECT_EQ(s[4].kind, sim_bell);
    EXPECT_EQ(s[4].ms, 60u);
    EXPECT_EQ(s[5].kind, sim_beeper_off);
}

TEST_F(simulated_machine, command_processor)
{
    wait_ms(10);
    sim_set_command_result(3, 200);
    EXPECT_EQ(run_command("echo abcdefg>nul"), 3);
    EXPECT_EQ(sim_now_ms(), 210u);
    EXPECT_EQ(run_command(std::string(123, 'x').c_str()), 3);
    // 123 characters is the longest line accepted. A longer one returns -1, is not recorded and
    // takes no time.
    EXPECT_EQ(run_command(std::string(124, 'x').c_str()), -1);
    ASSERT_EQ(sim_commands().size(), 2u);
    EXPECT_EQ(sim_commands()[0].line, "echo abcdefg>nul");
    EXPECT_EQ(sim_commands()[0].ms, 10u);

    sim_set_comspec(nullptr);
    EXPECT_EQ(run_command("echo abcde>nul"), -1);
    EXPECT_EQ(sim_commands().size(), 2u) << "nothing is started without COMSPEC";
    // 10 + 2 x 200 ms: only the two commands that were started cost their 200 ms.
    EXPECT_EQ(sim_now_ms(), 410u);
}

TEST_F(simulated_machine, ports_and_bios_call)
{
    sim_script_port(0x7FD8, {0x7E, 0x3E});
    EXPECT_EQ(port_in(0x7FD8), 0x7E);
    EXPECT_EQ(port_in(0x7FD8), 0x3E);
    EXPECT_EQ(port_in(0x7FD8), 0x3E) << "the last value repeats";
    EXPECT_EQ(port_in(0x3DA), 0x00) << "an unscripted port reads 00h";
    ASSERT_EQ(sim_port_reads().size(), 4u);
    EXPECT_EQ(sim_port_reads()[3].port, 0x3DA);

    wait_ms(5);
    port_out(0x3D8, 0x02);
    // The call returns AX with AL unchanged (84h) and AH turned from 11h into 01h.
    EXPECT_EQ(interrupt_call(0x1A, 0x1184), 0x0184);
    ASSERT_EQ(sim_port_writes().size(), 1u);
    EXPECT_EQ(sim_port_writes()[0].port, 0x3D8);
    EXPECT_EQ(sim_port_writes()[0].value, 0x02);
    EXPECT_EQ(sim_port_writes()[0].ms, 5u);
    ASSERT_EQ(sim_interrupts().size(), 1u);
    EXPECT_EQ(sim_interrupts()[0].number, 0x1A);
    EXPECT_EQ(sim_interrupts()[0].ax, 0x1184);
}

}  // namespace
