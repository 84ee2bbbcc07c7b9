// The keyboard, from standard input. A terminal's keys are decoded: a lone
// Escape is 1Bh once nothing follows it for a moment, and a key the terminal sends
// as a sequence gives the PC-98 code of that key, or one code that no prompt
// treats as Escape, Ctrl-Z or space. A pipe or a file gives its bytes one key
// each. The end of input, an error or a hangup ends the run at once, through
// the program's own end.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "machine/host/keyboard/keyboard.h"
#include "machine/host/system/program_end.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/wait.h"
#include "machine/machine.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"

namespace {

constexpr int escape = 0x1B;
// How long a lone Escape waits for the rest of a sequence; terminals send a
// key's sequence in one piece, far faster than anyone types.
constexpr int escape_wait_ms = 25;
// What a sequence key with no PC-98 code of its own gives: none of Escape,
// Ctrl-Z and space, so that no arrow or function key ends a prompt by surprise.
constexpr int other_key = 0x00;
// How long the terminal may take to say where its cursor stands. A terminal
// answers within milliseconds, one across a slow link within a second; waiting
// that long costs only on a terminal that never answers, and an answer that
// comes later still is taken out of the keys when it comes.
constexpr int cursor_answer_wait_ms = 1000;

// A read takes at most this much; the buffer holds twice as much, so that the
// keys typed before the cursor's answer always fit in front of what was read
// after it.
constexpr size_t read_chunk = 256;
byte input[2 * read_chunk];  // bytes read from standard input, not yet taken
size_t input_start = 0;
size_t input_end = 0;
int decoded_key = -1;  // a key decoded by key_waiting and not yet read
int late_cursor_answers = 0;  // cursor queries that went unanswered in time
bool escape_after_queue = false;  // an Escape came when the queue had no room for it
bool input_at_end = false;  // a look ahead found the end of input (the key read ends the run)

long long monotonic_ms()
{
    return monotonic_ns() / 1'000'000;
}

// No key can come any more: the run ends as the program itself ends it.
[[noreturn]] void end_of_input()
{
    end_as_program();
}

// Makes at least one byte available, waiting at most timeout_ms (-1: for ever).
bool fill(int timeout_ms)
{
    if (input_start < input_end)
        return true;
    int64_t deadline = timeout_ms < 0 ? no_deadline : monotonic_ns() + int64_t{timeout_ms} * 1'000'000;
    for (;;) {
        // In the background the terminal's keys are the shell's (and a read
        // fails): the program waits to be brought back to the foreground.
        bool background = keyboard_is_terminal() && !terminal_in_foreground();
        if (background)
            keep_repaint_request();
        pollfd keys{STDIN_FILENO, POLLIN, 0};
        woke why = wait_for(&keys, background ? 0 : 1, deadline);
        if (why == woke::deadline)
            return false;
        if (why == woke::signal) {
            view_after_continue();
            continue;
        }
        ssize_t n = read(STDIN_FILENO, input, read_chunk);
        if (n > 0) {
            input_start = 0;
            input_end = static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        end_of_input();
    }
}

int take()
{
    if (input_start == input_end && escape_after_queue) {
        escape_after_queue = false;
        return escape;
    }
    fill(-1);
    return input[input_start++];
}

// The next byte if one comes within the escape wait, else -1.
int take_soon()
{
    if (!fill(escape_wait_ms))
        return -1;
    return input[input_start++];
}

int key_of_final(int final)
{
    switch (final) {
    case 'A':
        return 0x0B;  // up
    case 'B':
        return 0x0A;  // down
    case 'C':
        return 0x0C;  // right
    case 'D':
        return 0x08;  // left
    case 'H':
        return 0x1A;  // Home, the PC-98's HOME/CLR
    default:
        return other_key;
    }
}

bool is_cursor_answer(const byte* parameters, int count)
{
    int separators = 0;
    for (int i = 0; i < count; ++i) {
        if (parameters[i] == ';')
            ++separators;
        else if (parameters[i] < '0' || parameters[i] > '9')
            return false;
    }
    return separators == 1;
}

int decode_key();

// After ESC [: parameters and intermediates up to the final byte.
int decode_control_sequence()
{
    byte parameters[32];
    int count = 0;
    for (;;) {
        int b = take_soon();
        if (b < 0)
            return other_key;
        if (b >= 0x40 && b <= 0x7E) {
            if (b == 'R' && late_cursor_answers > 0 && is_cursor_answer(parameters, count)) {
                --late_cursor_answers;
                return decode_key();
            }
            if (b == '~') {
                // Home is ESC [ 1 ~ or ESC [ 7 ~ on some terminals.
                if (count == 1 && (parameters[0] == '1' || parameters[0] == '7'))
                    return 0x1A;
                return other_key;
            }
            return key_of_final(b);
        }
        if (b < 0x20 || b > 0x3F)
            return other_key;  // not a key's sequence: the bytes so far make one other key
        if (count < static_cast<int>(sizeof parameters))
            parameters[count++] = static_cast<byte>(b);
    }
}

int decode_key()
{
    bool from_overflow = input_start == input_end && escape_after_queue;
    int b = take();
    if (!keyboard_is_terminal() || b != escape || from_overflow)
        return b;
    if (!fill(escape_wait_ms))
        return escape;
    int next = input[input_start];
    if (next == escape)
        return escape;  // the second Escape is a key of its own
    ++input_start;
    if (next == '[')
        return decode_control_sequence();
    if (next == 'O') {
        int final = take_soon();
        return final < 0 ? other_key : key_of_final(final);
    }
    return other_key;  // Alt with a key
}

// The start of a key's sequence that the read before ended in, when that read
// filled its buffer (the rest was still to be read).
byte carried[8];
size_t carried_count = 0;

// The length of the key that starts at bytes[0], or 0 when bytes end inside its
// sequence. A terminal sends a key's sequence in one piece: an Escape at the
// very end of all it has sent is a key of its own.
size_t key_length(const byte* bytes, size_t count)
{
    if (!keyboard_is_terminal() || bytes[0] != escape)
        return 1;
    if (count == 1)
        return 0;
    if (bytes[1] == escape)
        return 1;
    if (bytes[1] == 'O')
        return count >= 3 ? 3 : 0;
    if (bytes[1] != '[')
        return 2;  // Alt with a key
    size_t i = 2;
    while (i < count && bytes[i] >= 0x20 && bytes[i] <= 0x3F)
        ++i;
    return i < count ? i + 1 : 0;
}

// Puts what a read gave behind the keys already queued, key by key: a key that
// does not fit is dropped whole (as the PC-98's full key buffer drops it), so
// that no part of an arrow's sequence is left to read as Escape; an Escape that
// does not fit is kept aside and comes after the queue. A sequence cut by the
// end of a full read is carried to the next; at the end of all the terminal
// sent, what it holds is as it came.
void queue_keys(const byte* bytes, size_t count, bool more_to_read)
{
    for (size_t i = 0; i < count;) {
        size_t length = key_length(bytes + i, count - i);
        if (length == 0) {
            if (more_to_read && count - i <= sizeof carried) {
                std::memcpy(carried, bytes + i, count - i);
                carried_count = count - i;
                return;
            }
            length = count - i;
        }
        if (input_end + length <= sizeof input) {
            std::memcpy(input + input_end, bytes + i, length);
            input_end += length;
        } else if (length == 1 && bytes[i] == escape) {
            escape_after_queue = true;
        }
        i += length;
    }
}

}  // namespace

int keyboard_read_key()
{
    if (decoded_key >= 0) {
        int key = decoded_key;
        decoded_key = -1;
        return key;
    }
    return decode_key();
}

bool keyboard_key_waiting()
{
    if (decoded_key >= 0)
        return true;
    if (input_start == input_end && !escape_after_queue && !fill(0))
        return false;
    decoded_key = decode_key();
    return true;
}

bool keyboard_escape_waiting()
{
    // What the terminal has ready goes in behind the keys already there.
    if (input_start == input_end)
        input_start = input_end = 0;
    // A terminal is read even when the queue is full, so that an Escape typed
    // then is seen; a pipe or a file keeps what does not fit for later. A read
    // that fills its buffer is followed by another, so that a sequence it cut
    // is made whole (and one that nothing follows is taken as it stands).
    bool drained = false;
    for (int reads = 0; reads < 16 && !input_at_end; ++reads) {
        size_t room = keyboard_is_terminal() ? read_chunk : sizeof input - input_end;
        if (room == 0)
            break;
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (wait_for(&ready, 1, monotonic_ns()) != woke::ready || (ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            drained = true;
            break;
        }
        byte chunk[sizeof carried + read_chunk];
        size_t have = carried_count;
        std::memcpy(chunk, carried, have);
        carried_count = 0;
        size_t asked = std::min(room, read_chunk);
        ssize_t n = read(STDIN_FILENO, chunk + have, asked);
        if (n <= 0) {
            if (n == 0 || (errno != EINTR && errno != EAGAIN))
                input_at_end = true;
            std::memcpy(carried, chunk, have);
            carried_count = have;
            break;
        }
        queue_keys(chunk, have + static_cast<size_t>(n), static_cast<size_t>(n) == asked);
        if (static_cast<size_t>(n) < asked) {
            drained = true;
            break;
        }
    }
    if ((drained || input_at_end) && carried_count > 0) {
        size_t count = carried_count;
        carried_count = 0;
        queue_keys(carried, count, false);
    }
    if (decoded_key == escape || escape_after_queue)
        return true;
    for (size_t i = input_start; i < input_end; ++i) {
        if (input[i] != escape)
            continue;
        // A terminal sends a key's sequence in one piece: an Escape followed by
        // [ or O is an arrow or a function key, by anything else Alt with a key.
        if (!keyboard_is_terminal() || i + 1 == input_end || input[i + 1] == escape)
            return true;
    }
    return false;
}

int keyboard_wait_fd()
{
    bool full = !keyboard_is_terminal() && input_end == sizeof input;
    return input_at_end || full ? -1 : STDIN_FILENO;
}

bool keyboard_ask_cursor(int fd, int& row, int& column)
{
    write_all(fd, "\x1B[6n", 4);
    // The answer is ESC [ row ; column R. Keys typed before it stay queued.
    byte kept[read_chunk];
    size_t kept_count = 0;
    int state = 0;  // 0 keys, 1 after ESC, 2 after ESC [, then digits
    int numbers[2] = {0, 0};
    int which = 0;
    byte pending[24];
    size_t pending_count = 0;
    bool answered = false;
    long long deadline = monotonic_ms() + cursor_answer_wait_ms;
    while (!answered) {
        long long left = deadline - monotonic_ms();
        if (left <= 0 || !fill(static_cast<int>(left)))
            break;
        byte b = input[input_start++];
        bool part = (state == 0 && b == escape) || (state == 1 && b == '[') ||
                    (state == 2 && ((b >= '0' && b <= '9') || (b == ';' && which == 0) || (b == 'R' && which == 1)));
        if (!part) {
            for (size_t i = 0; i < pending_count && kept_count < sizeof kept; ++i)
                kept[kept_count++] = pending[i];
            pending_count = 0;
            state = 0;
            numbers[0] = numbers[1] = 0;
            which = 0;
            if (b == escape) {
                pending[pending_count++] = b;
                state = 1;
            } else if (kept_count < sizeof kept) {
                kept[kept_count++] = b;
            }
            continue;
        }
        if (pending_count < sizeof pending)
            pending[pending_count++] = b;
        if (state < 2) {
            ++state;
        } else if (b == ';') {
            which = 1;
        } else if (b == 'R') {
            answered = true;
        } else if (numbers[which] < 1000) {
            numbers[which] = numbers[which] * 10 + (b - '0');
        }
    }
    if (!answered)
        for (size_t i = 0; i < pending_count && kept_count < sizeof kept; ++i)
            kept[kept_count++] = pending[i];
    // What was read past the answer is still in input; the kept keys go before it.
    size_t rest = input_end - input_start;
    if (kept_count + rest <= sizeof input) {
        std::memmove(input + kept_count, input + input_start, rest);
        std::memcpy(input, kept, kept_count);
        input_start = 0;
        input_end = kept_count + rest;
    }
    if (!answered)
        ++late_cursor_answers;
    if (!answered || numbers[0] < 1 || numbers[1] < 1)
        return false;
    row = numbers[0] - 1;
    column = numbers[1] - 1;
    return true;
}
