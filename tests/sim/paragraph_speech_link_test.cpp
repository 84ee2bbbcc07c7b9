// The speech device: the one-time probe, the ready waits and the frames.
#include "paragraph/paragraph.h"
#include "run/run.h"
#include "tests/sim/run_helpers.h"

namespace {

// Lead and text are separate arguments because a hex escape in a literal takes in each hex digit
// that follows: "\x840001" would be one escape, not the byte 84h and four digits.
std::string frame(const std::string& lead, const std::string& text)
{
    return "\x02" + lead + text + "\x03";
}

const std::string voice_text = [] {
    std::string t = "bu";
    for (int i = 0; i < 46; ++i)
        t += "*u";
    return t;
}();

// Reads voice_text during its own initialization, so it must stay below it: the objects of one
// source file are initialized in order of definition. It holds 5 + 5 + 97 = 107 bytes, plain_set 4
// x 7 = 28.
const std::string voice_set = frame("\x81", "s2") + frame("\x81", "m1") + frame("\x81", voice_text);
const std::string plain_set = [] {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += frame("\x84", "0001");
    return s;
}();

std::string bios_bytes()
{
    std::string bytes;
    for (const sim_interrupt& i : sim_interrupts()) {
        EXPECT_EQ(i.number, 0x1A);
        // AH must be 11h and AL carries the byte. A mismatch fails the test, but the byte is still
        // collected.
        EXPECT_EQ(i.ax >> 8, 0x11);
        bytes += static_cast<char>(i.ax & 0xFF);
    }
    return bytes;
}

std::string written_to(uint16_t port)
{
    std::string bytes;
    for (const sim_port_event& e : sim_port_writes()) {
        EXPECT_EQ(e.port, port) << "a write to another port";
        bytes += static_cast<char>(e.value);
    }
    return bytes;
}

int reads_of(uint16_t port)
{
    int n = 0;
    for (const sim_port_event& e : sim_port_reads())
        n += e.port == port;
    return n;
}

// Two paragraphs, so that a second probe would show.
void run_two_paragraphs(const char* option)
{
    sim_make_file("A.TXT", "x\ny\nx\n");
    sim_type("\r");
    ASSERT_EQ(sim_run(std::string("5 ") + option + "x A.TXT"), 1);
}

TEST_F(run_test, frames_of_the_voice_and_plain_sets)
{
    EXPECT_EQ(voice_text.size(), 94u);
    run_two_paragraphs("/D");
    EXPECT_EQ(bios_bytes(), voice_set + voice_set);
    EXPECT_EQ(speech_port, port_bios);

    sim_reset();
    run_two_paragraphs("/d");
    EXPECT_EQ(bios_bytes(), plain_set + plain_set);
}

TEST_F(run_test, no_answer_probes_once_and_goes_the_bios_way)
{
    run_two_paragraphs("/d");
    EXPECT_EQ(reads_of(0x7FD8), 1);
    EXPECT_EQ(reads_of(0x3DA), 1);
    EXPECT_TRUE(sim_port_writes().empty());
    EXPECT_EQ(sim_interrupts().size(), 2 * plain_set.size());
}

class port_7fd8_probe : public run_test, public ::testing::WithParamInterface<byte> {};

TEST_P(port_7fd8_probe, wins_even_when_3da_answers)
{
    // The probe's value, then busy twice, then ready for good.
    sim_script_port(0x7FD8, {GetParam(), 0xBE, 0x80, 0x3E});
    sim_script_port(0x3DA, {0x3E});
    run_two_paragraphs("/d");
    EXPECT_EQ(speech_port, port_7fd8);
    EXPECT_EQ(written_to(0x7FD8), plain_set + plain_set);
    EXPECT_EQ(reads_of(0x3DA), 0);
    EXPECT_TRUE(sim_interrupts().empty());
    // One probe read, then two busy reads before the first byte went out.
    ASSERT_FALSE(sim_port_writes().empty());
    int reads_before_first_write = 0;
    // Reads made later in the same millisecond as the first write count too, so the sum is only a
    // lower bound: probe, two busy, one ready make 4.
    for (const sim_port_event& e : sim_port_reads())
        reads_before_first_write += e.ms <= sim_port_writes()[0].ms;
    EXPECT_GE(reads_before_first_write, 4);
    EXPECT_EQ(reads_of(0x7FD8), 1 + 2 + static_cast<int>(2 * plain_set.size()));
}

// BEh is accepted as an answer to the probe, although the same value means busy in the waits that
// follow.
INSTANTIATE_TEST_SUITE_P(answers, port_7fd8_probe, ::testing::Values(0x3E, 0xBE, 0x3F));

TEST_F(run_test, port_3d8_when_7fd8_has_bit_6_set)
{
    sim_script_port(0x7FD8, {0x7E});
    sim_script_port(0x3DA, {0x3E, 0x01, 0x01, 0x3E});  // probe, busy twice, ready
    run_two_paragraphs("/D");
    EXPECT_EQ(speech_port, port_3d8);
    EXPECT_EQ(written_to(0x3D8), voice_set + voice_set);
    EXPECT_EQ(reads_of(0x7FD8), 1);
    // 1 + 2 + 2 x 107 = 217: after the busy reads, one ready read for each byte.
    EXPECT_EQ(reads_of(0x3DA), 1 + 2 + static_cast<int>(2 * voice_set.size()));
}

}  // namespace
