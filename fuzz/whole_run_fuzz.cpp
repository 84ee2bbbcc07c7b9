// Whole runs of the program on the simulated PC-98. The input chooses the
// command line (minutes with or without T, the paragraph option and its pattern,
// the files or a wildcard), standard output redirected or not, COMSPEC set or
// not, the virtual time each byte shown costs, a clock jump at a chosen line
// feed, what the speech device's ports answer, up to three files of any bytes,
// the keys, and signals from outside at chosen points; space and Escape follow
// the keys, so that every run ends.
//
// Every run must end through the program's own end, with status 1 and the
// beeper off; every double-width character on screen whole, the cursor on the
// screen, the screen rebuilt from the view hooks equal to the model's; and the
// restore sequence taking effect as the PC-98 console takes it: the
// function-key line comes back always, and the cursor too unless a file left a
// sequence open, which then swallows the restore's first ESC. A run ended by a
// signal ends with that signal's status and the beeper off, its screen as sound.
//
// Input: ten header bytes, the pattern, then each file as a two-byte length
// (little-endian) and its bytes, then 64 bytes of keys, then signals of four
// bytes each:
//   0     bits 0-1: after the nth byte shown, line feed shown or key read (3:
//         byte shown); bits 2-3: a stop of byte 3 x 10 s, a continue, a resize,
//         or the ending signal byte 3 picks (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
//   1, 2  n - 1 (little-endian)
//   0, 1  minutes: byte 0 and the low two bits of byte 1 (0 to 1023)
//   1     bit 2: T after the minutes (bit 5: t); bits 3-4: no option, /d, /D, /D;
//         bit 6: standard output redirected; bit 7: COMSPEC unset
//   2     bits 0-1: files (1 to 3); bit 2: named by the wildcard *.TXT;
//         bit 3: a missing file named after them
//   3     ms each byte shown costs
//   4, 5  clock jump after line feed byte 4 (0: none) by (signed) byte 5 x 60 s
//   6, 7  what ports 7FD8h and 3DAh answer to the probe
//   8     busy reads before ready: low four bits for 7FD8h, high for 3DAh
//   9     pattern length (up to 79 bytes; the command tail holds 127)
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/screen_check.h"
#include "machine/common/escape_scanner.h"
#include "machine/sim/sim.h"
#include "machine/sim/sim_state.h"

namespace {

constexpr size_t header_size = 10;
constexpr size_t longest_pattern = 79;
constexpr size_t most_keys = 64;
constexpr size_t most_signals = 8;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The ending signal the run was given, or 0.
int ending_given = 0;

[[noreturn]] void fault(const std::string& why)
{
    std::fprintf(stderr, "whole run: %s\n%s\n", why.c_str(), sim_dump_screen().c_str());
    std::abort();
}

struct input {
    const uint8_t* data;
    size_t size;
    size_t at;

    std::string take(size_t n)
    {
        n = n < size - at ? n : size - at;
        std::string bytes(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return bytes;
    }
    size_t take_length()
    {
        std::string two = take(2);
        size_t n = 0;
        for (size_t i = 0; i < two.size(); ++i)
            n |= static_cast<size_t>(static_cast<byte>(two[i])) << (8 * i);
        return n;
    }
};

// Within double quotes the pattern keeps its blanks; what would end the quotes
// or the argument vector's line has no place in it.
std::string quoted_pattern(const std::string& bytes)
{
    std::string kept;
    for (char c : bytes)
        if (c != '"' && c != '\0' && c != '\r')
            kept.push_back(c);
    return kept;
}

std::vector<byte> port_answers(byte probe, int busy_reads, byte busy)
{
    std::vector<byte> answers{probe};
    answers.insert(answers.end(), static_cast<size_t>(busy_reads), busy);
    answers.push_back(0x00);
    return answers;
}

// The stream scanner's state just before the last write to the screen (the
// restore sequence): the bytes of the two streams that reached the screen, read again.
scan_state state_before_last_write(bool output_redirected)
{
    const std::vector<sim_write>& writes = sim_writes();
    escape_scanner scanner;
    for (size_t i = 0; i + 1 < writes.size(); ++i) {
        const sim_write& w = writes[i];
        if (w.channel == channel_direct || (w.channel == channel_output && output_redirected))
            continue;
        for (char c : w.bytes)
            scan_byte(scanner, static_cast<byte>(c));
    }
    return scanner.state;
}

// The screen as a run at any point must leave it.
void check_screen()
{
    std::string where;
    if (!screen_cells_whole(&where))
        fault(where);
    if (!cursor_on_screen())
        fault("the cursor is off the screen");
    if (!sim_view_matches(&where))
        fault("the view differs from the screen: " + where);
}

void check_beeper_off()
{
    bool beeper_on = false;
    for (const sim_sound& s : sim_sounds())
        if (s.kind != sim_bell)
            beeper_on = s.kind == sim_beeper_on;
    if (beeper_on)
        fault("the beeper is left on");
}

// Hangs the signals of the input on the events they follow.
void schedule_signals(input& in)
{
    for (size_t n = 0; n < most_signals && in.size - in.at >= 4; ++n) {
        byte what = in.data[in.at];
        long nth = 1 + (in.data[in.at + 1] | in.data[in.at + 2] << 8);
        byte argument = in.data[in.at + 3];
        in.at += 4;
        constexpr sim_count counts[] = {sim_error_bytes, sim_error_line_feeds, sim_key_reads, sim_error_bytes};
        sim_when(counts[what & 3], nth, [what, argument] {
            // The view matches the screen wherever a signal comes, before a repaint hides a difference.
            check_screen();
            switch (what >> 2 & 3) {
            case 0:
                sim_stop_for(uint64_t{argument} * 10'000);
                break;
            case 1:
            case 2:
                sim_repaint();
                break;
            default:
                ending_given = ending_signals[argument % 4];
                sim_end_by_signal(ending_given);
            }
        });
    }
}

void check_ended_by_signal(int status)
{
    if (status != 128 + ending_given)
        fault("status " + std::to_string(status) + " after signal " + std::to_string(ending_given));
    check_beeper_off();
    check_screen();
}

void check_run(int status, bool output_redirected)
{
    if (ending_given != 0) {
        check_ended_by_signal(status);
        return;
    }
    if (status != 1)
        fault("status " + std::to_string(status));
    const std::vector<sim_write>& writes = sim_writes();
    if (writes.empty() || writes.back().channel != channel_error || writes.back().bytes != "\x1B[>5l\x1B[>1l")
        fault("the run did not end with the restore sequence");
    check_beeper_off();
    check_screen();
    if (!console.function_key_line)
        fault("the restore did not bring the function-key line back");
    if (!console.cursor_shown && state_before_last_write(output_redirected) == scan_ground)
        fault("the restore did not show the cursor");
}

}  // namespace

void sim_fail(const std::string& why)
{
    fault(why);
}

// The drive's folder has a fixed name beside the fuzzer's program, as the
// program was named to it, so that the paths the program compares, and with
// them the fuzzer's course, are the same run after run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::filesystem::path program = *argc > 0 ? (*argv)[0] : "fuzz_whole_run";
    sim_use_drive_folder((program.parent_path() / "whole_run.drive").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < header_size)
        return 0;
    input in{data, size, header_size};
    sim_reset();
    ending_given = 0;

    int minutes = data[0] | (data[1] & 0x03) << 8;
    std::string tail = std::to_string(minutes);
    if ((data[1] & 0x04) != 0)
        tail += (data[1] & 0x20) != 0 ? "t" : "T";
    int option = data[1] >> 3 & 0x03;
    std::string pattern = quoted_pattern(in.take(data[9] % (longest_pattern + 1)));
    if (option != 0)
        tail += std::string(" \"/") + (option == 1 ? "d" : "D") + pattern + "\"";
    bool output_redirected = (data[1] & 0x40) != 0;
    sim_redirect_output(output_redirected);
    if ((data[1] & 0x80) != 0)
        sim_set_comspec(nullptr);

    int files = 1 + (data[2] & 0x03) % 3;
    for (int f = 1; f <= files; ++f) {
        std::string name = "F" + std::to_string(f) + ".TXT";
        sim_make_file(name, in.take(in.take_length()));
        if ((data[2] & 0x04) == 0)
            tail += " " + name;
    }
    if ((data[2] & 0x04) != 0)
        tail += " *.TXT";
    if ((data[2] & 0x08) != 0)
        tail += " GONE.TXT";

    sim_set_error_byte_cost_ms(data[3]);
    if (data[4] != 0) {
        int32_t jump = static_cast<int8_t>(data[5]) * 60;
        sim_when(sim_error_line_feeds, data[4], [jump] { sim_shift_clock(jump); });
    }
    sim_script_port(0x7FD8, port_answers(data[6], data[8] & 0x0F, 0x80));
    sim_script_port(0x3DA, port_answers(data[7], data[8] >> 4, 0x01));

    std::string keys = in.take(most_keys);
    // Space stops a melody, Escape ends the run at either prompt.
    for (int i = 0; i < 4; ++i)
        keys += " \x1B";
    sim_type(keys);
    schedule_signals(in);

    check_run(sim_run(tail), output_redirected);
    return 0;
}
