// The keyboard decoder under any bytes on standard input, from a terminal or a
// pipe, with the cursor query at start answered among keys typed before it.
//   - From a pipe every byte is one key; from a terminal too while no Escape is
//     among them.
//   - Asking whether a key waits, or whether an Escape is among the keys typed,
//     never changes which keys come while they fit the queue (512 bytes); past
//     that, a terminal's keys that do not fit are dropped whole, and an Escape
//     among them still comes.
//   - A terminal's key sequence gives one key: never more keys than bytes, and
//     never more Escapes than Escape bytes.
//   - The cursor answer is found behind keys typed before it (with no Escape
//     among them, up to one read's worth of keys before the answer), and
//     those keys and the ones after it come as if it had never been there.
//   - A background answer of any bytes after ESC ] 11 ; (with no BEL, ST or
//     ESC among them), ended by BEL, ESC \, ST, an ESC cut short or nothing,
//     and the cursor's answer behind it, leave no key: the keys typed after
//     them come as typed, and the cursor's answer is read.
// The input: a flags byte (bit 0 a terminal, bit 1 the cursor query asked, the
// rest with the next three bytes choose when the waiting keys are looked at),
// the answer's row and column, the number of key bytes typed before the answer,
// then the key bytes.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/host/keyboard/keyboard.h"
#include "machine/host/ends/program_end.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"
#include "machine/machine.h"

namespace {

constexpr size_t header_size = 4;
constexpr size_t most_bytes = 16384;  // stays below a pipe's capacity
constexpr size_t key_queue_bytes = 512;

bool terminal;
struct input_ended {};

void check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "keyboard: the check at line %d failed\n", line);
    std::abort();
}

int typing_fd = -1;  // the write end of standard input's pipe, kept open

// Standard input from now on holds bytes, and nothing more is typed.
void type_on_stdin(const std::string& bytes)
{
    if (typing_fd >= 0)
        close(typing_fd);
    int fds[2];
    check(pipe(fds) == 0);
    check(write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    typing_fd = fds[1];
    check(dup2(fds[0], STDIN_FILENO) == STDIN_FILENO);
    close(fds[0]);
}

// A query the terminal answered at once leaves the decoder with nothing
// queued and no answer outstanding, whatever the input before left behind.
void fresh_keyboard()
{
    type_on_stdin("\x1B[1;1R");
    int row = -1, column = -1;
    check(keyboard_ask_cursor(STDIN_FILENO, row, column) && row == 0 && column == 0);
}

struct choices {
    uint32_t state;
    // 0: read a key; 1: ask first whether a key waits; 2: ask first whether an
    // Escape waits.
    int next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 3);
    }
};

// The keys until the input ends; with a seed, the waiting keys are looked at in between.
std::vector<int> keys_of(const std::string& bytes, uint32_t seed)
{
    fresh_keyboard();
    type_on_stdin(bytes);
    std::vector<int> keys;
    choices c{seed == 0 ? 1 : seed};
    try {
        for (;;) {
            if (seed != 0) {
                int choice = c.next();
                if (choice == 1)
                    keyboard_key_waiting();
                else if (choice == 2)
                    keyboard_escape_waiting();
            }
            int key = keyboard_read_key();
            check(key >= 0 && key <= 0xFF);
            keys.push_back(key);
            check(keys.size() <= bytes.size());
        }
    } catch (const input_ended&) {
    }
    return keys;
}

std::vector<int> bytes_as_keys(const std::string& bytes)
{
    std::vector<int> keys;
    for (char b : bytes)
        keys.push_back(static_cast<byte>(b));
    return keys;
}

long escapes(const std::vector<int>& keys)
{
    long n = 0;
    for (int k : keys)
        n += k == 0x1B;
    return n;
}

}  // namespace

namespace {
// The decoder's monotonic clock, which moves only when the decoder waits, to
// the deadline it waited for. The windows it keeps (a late answer's five
// seconds) then close after the same inputs in every run, however busy the
// machine: with the real clock, how far the fuzzer got depended on it.
int64_t decoder_now_ns = 1'000'000'000;
}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now)
{
    if (clock != CLOCK_MONOTONIC)
        return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
    now->tv_sec = decoder_now_ns / 1'000'000'000;
    now->tv_nsec = decoder_now_ns % 1'000'000'000;
    return 0;
}

// The host's wait, on a keyboard whose typist typed the input at once and then
// stopped: what is typed is ready at once, a timed wait passes with nothing
// more, and a wait for ever is the end of the input.
woke wait_for(pollfd* fds, int count, int64_t deadline_ns)
{
    check(count == 1 && fds[0].fd == STDIN_FILENO);
    if (poll(fds, 1, 0) == 1)
        return woke::ready;
    if (deadline_ns == no_deadline)
        throw input_ended{};
    decoder_now_ns = std::max(decoder_now_ns, deadline_ns);
    return woke::deadline;
}
void view_after_continue_or_resize() {}
// The typist's terminal is always in the foreground.
bool terminal_in_foreground()
{
    return true;
}
void keep_repaint_request() {}
bool keyboard_is_terminal()
{
    return terminal;
}
void write_all(int, const void*, size_t) {}
void end_as_program()
{
    throw input_ended{};
}

// The answers a terminal gives to the background query and then the cursor
// query, the first made of body and ended as ending says, and keys typed after
// them: the keys come as typed, and the cursor's answer is read.
void check_answers(const std::string& body, int ending, const std::string& typed)
{
    static const char* const endings[] = {"\x07", "\x1B\\", "\x9C", "\x1B", ""};
    std::string answer = "\x1B]11;" + body + endings[ending % 5];
    fresh_keyboard();
    type_on_stdin(answer + "\x1B[7;9R" + typed);
    keyboard_ask_background(STDIN_FILENO);
    int row = -1, column = -1;
    bool answered = false;
    std::vector<int> after;
    try {
        answered = keyboard_ask_cursor(STDIN_FILENO, row, column);
        for (;;)
            after.push_back(keyboard_read_key());
    } catch (const input_ended&) {
    }
    check(answered && row == 6 && column == 8);
    check(after == bytes_as_keys(typed));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < header_size || size - header_size > most_bytes)
        return 0;
    terminal = (data[0] & 1) != 0;
    bool ask = (data[0] & 2) != 0;
    uint32_t seed = static_cast<uint32_t>(data[0] >> 2 | data[1] << 6 | data[2] << 14 | data[3] << 22);
    std::string bytes(reinterpret_cast<const char*>(data + header_size), size - header_size);

    std::vector<int> keys = keys_of(bytes, 0);
    std::vector<int> looked_at = keys_of(bytes, seed);
    if (!terminal || bytes.size() <= key_queue_bytes) {
        check(looked_at == keys);
    } else {
        check(escapes(looked_at) <= static_cast<long>(std::count(bytes.begin(), bytes.end(), '\x1B')));
        check(escapes(keys) == 0 || escapes(looked_at) > 0);
    }
    if (!terminal || bytes.find('\x1B') == std::string::npos)
        check(keys == bytes_as_keys(bytes));
    check(escapes(keys) <= static_cast<long>(std::count(bytes.begin(), bytes.end(), '\x1B')));

    if (ask && terminal) {
        size_t before = data[3] % (bytes.size() + 1);
        int row = 1 + data[1] % 99, column = 1 + data[2] % 99;
        std::string answer = "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "R";
        std::string prefix = bytes.substr(0, before);
        fresh_keyboard();
        type_on_stdin(prefix + answer + bytes.substr(before));
        int got_row = -1, got_column = -1;
        bool answered = false;
        std::vector<int> after;
        try {
            answered = keyboard_ask_cursor(STDIN_FILENO, got_row, got_column);
            for (;;)
                after.push_back(keyboard_read_key());
        } catch (const input_ended&) {
        }
        // The decoder keeps up to one read's worth (256 bytes) of keys typed
        // before the answer, wherever the reads cut them: more typed in the
        // moment the terminal takes to answer are not promised.
        if (prefix.find('\x1B') == std::string::npos && prefix.size() <= 256) {
            check(answered && got_row == row - 1 && got_column == column - 1);
            check(after == keys);
        }
    }
    if (terminal) {
        // The bytes no answer's body holds, and the Escape no typed key here is.
        std::string body = bytes;
        for (char& c : body)
            if (c == '\x07' || c == '\x1B' || c == '\x9C')
                c = '0';
        std::string typed = bytes.substr(0, std::min<size_t>(bytes.size(), 16));
        for (char& c : typed)
            if (c == '\x1B')
                c = 'e';
        check_answers(body, data[1], typed);
    }
    return 0;
}
