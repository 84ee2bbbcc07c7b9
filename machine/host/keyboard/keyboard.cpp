// The keyboard, from standard input. A terminal's keys are decoded: a lone
// Escape is 1Bh once nothing follows it for a moment, and a key the terminal sends
// as a sequence gives the PC-98 code of that key, or one code that no prompt
// treats as Escape, Ctrl-Z or space. The terminal's answers to the program's
// queries come on the same line, among the keys: an answer is taken out of them
// while its query waits for one, and is a key like any other when none does. A
// pipe or a file gives its bytes one key each. The end of input, an error or a
// hangup ends the run at once, through the program's own end.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <poll.h>
#include <unistd.h>

#include "machine/host/keyboard/keyboard.h"
#include "machine/host/keyboard/terminal_input.h"
#include "machine/host/ends/program_end.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/wait.h"
#include "machine/machine.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"

namespace {

constexpr int escape = 0x1B;
constexpr int64_t ns_per_ms = 1'000'000;
// How long a lone Escape waits for the rest of a sequence; terminals send a
// key's sequence in one piece, far faster than anyone types.
constexpr int escape_wait_ms = 25;
// While an answer is still to come, a lone ESC may be its first byte, with the
// rest a moment behind (a slow link can cut an answer in two): the rest is
// waited for longer. An Escape typed then ends its prompt that much later.
constexpr int split_answer_wait_ms = 150;
// How long the terminal may take to answer. A terminal answers within
// milliseconds, one across a slow link within a second; waiting that long
// costs only on a terminal that never answers.
constexpr int answer_wait_ms = 1000;
// How long after its query an answer that came too late is still taken out of
// the keys when it comes. Past that the terminal is taken never to answer, and
// a key that looks like an answer (Shift-F3 is ESC [ 1 ; 2 R) is a key.
constexpr int late_answer_ms = 5000;

// A read takes at most this much; the buffer holds twice as much, so that the
// keys typed before an answer always fit in front of what was read after it.
constexpr size_t read_chunk = 256;
byte input[2 * read_chunk];  // bytes read from standard input, not yet taken
size_t input_start = 0;
size_t input_end = 0;
int decoded_key = -1;  // a key decoded by key_waiting and not yet read
bool escape_after_queue = false;  // an Escape came when the queue had no room for it
bool input_at_end = false;  // a look ahead found the end of input (the key read ends the run)
// Whether the key queued last is an Escape of its own (one that another Escape
// follows): the decoder tells it so by the byte after it.
bool lone_escape_last = false;

// A query of the program's to the terminal.
struct query {
    int unanswered = 0;        // sent and not answered yet
    int64_t taken_until = 0;   // till when a late answer is taken out of the keys
    bool answered = false;     // an answer came since the query was last sent
    int values[3] = {0, 0, 0}; // what it said
};
query cursor_query;
query background_query;

// An answer past its bound goes on in the bytes that come after it, which are
// dropped up to its end: where in the queue they begin, while they keep
// coming. A terminal sends an answer in one piece, so a pause in it ends it,
// and the keys typed after that are keys.
answer_rest rest_kind = answer_rest::none;
size_t rest_at = 0;   // an index into input
int64_t rest_seen = 0;

bool waiting_for(const query& q)
{
    return q.unanswered > 0 && monotonic_ns() < q.taken_until;
}

bool answer_expected()
{
    return waiting_for(cursor_query) || waiting_for(background_query);
}

void send_query(int fd, query& q, const char* text)
{
    write_all(fd, text, std::strlen(text));
    ++q.unanswered;
    q.answered = false;
    q.taken_until = monotonic_ns() + late_answer_ms * ns_per_ms;
}

// Takes an item out of the keys when it is the answer of a query waiting for one.
bool take_answer(const input_item& item)
{
    query* q = item.kind == input_kind::cursor_answer       ? &cursor_query
               : item.kind == input_kind::background_answer ? &background_query
                                                            : nullptr;
    if (q == nullptr || !waiting_for(*q))
        return false;
    --q->unanswered;
    q->answered = true;
    std::copy(std::begin(item.values), std::end(item.values), q->values);
    return true;
}

// What the bytes at an index into input may be.
answers_awaited awaited_at(size_t at)
{
    answers_awaited awaited;
    awaited.background = waiting_for(background_query);
    awaited.cursor = waiting_for(cursor_query);
    bool fresh = monotonic_ns() - rest_seen < split_answer_wait_ms * ns_per_ms;
    if (rest_kind != answer_rest::none && at == rest_at && fresh)
        awaited.rest = rest_kind;
    return awaited;
}

// The item just taken out of input at the index leaves the bytes from there on
// going on with what it says.
void rest_after(const input_item& item, size_t at)
{
    rest_kind = item.rest;
    rest_at = at;
    rest_seen = monotonic_ns();
}

// The bytes in input moved down by count.
void input_moved(size_t count)
{
    if (rest_at < count)
        rest_kind = answer_rest::none;
    else
        rest_at -= count;
}

input_item parse_at(size_t offset, bool at_end)
{
    return parse_input(input + input_start + offset, input_end - input_start - offset,
                       awaited_at(input_start + offset), at_end);
}

// No key can come any more: the run ends as the program itself ends it.
[[noreturn]] void end_of_input()
{
    end_as_program();
}

// Reads what comes next behind the bytes queued, waiting until deadline
// (no_deadline: for ever); false when nothing came by then, or the queue has
// no room.
bool read_more(int64_t deadline)
{
    if (input_start > 0 && (input_start == input_end || input_end == sizeof input)) {
        std::memmove(input, input + input_start, input_end - input_start);
        input_moved(input_start);
        input_end -= input_start;
        input_start = 0;
    }
    if (input_end == sizeof input)
        return false;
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
            view_after_continue_or_resize();
            continue;
        }
        ssize_t n = read(STDIN_FILENO, input + input_end, std::min(read_chunk, sizeof input - input_end));
        if (n > 0) {
            input_end += static_cast<size_t>(n);
            lone_escape_last = false;
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        end_of_input();
    }
}

// Makes at least one byte available, waiting at most timeout_ms (-1: for ever).
bool fill(int timeout_ms)
{
    if (input_start < input_end)
        return true;
    return read_more(timeout_ms < 0 ? no_deadline : monotonic_ns() + timeout_ms * ns_per_ms);
}

void remove_from_queue(size_t offset, size_t length)
{
    byte* at = input + input_start + offset;
    std::memmove(at, at + length, static_cast<size_t>(input + input_end - (at + length)));
    input_end -= length;
    // Taken from amid the keys, it leaves the key queued last as it was.
    if (input_start + offset == input_end)
        lone_escape_last = false;
}

// What a scan of the queue does with a sequence cut short by the queue's end.
enum class when_cut {
    as_it_stands,   // nothing more is read: it is the key it stands as
    rest_in_time,   // its rest is read while it comes within a moment of the bytes before, then it stands
    rest_by_deadline,  // its rest is read until the deadline, and past it the scan gives up
};

// The one scanner of the terminal's bytes in the queue, for keys and answers
// alike: the item at offset (there must be one). An answer that a query waits
// for is taken out of the queue and given with its kind, for the caller to go on
// at the same offset; any other item is a key. Incomplete when the scan gave up.
input_item scan(size_t offset, when_cut cut, int64_t deadline = no_deadline)
{
    for (;;) {
        input_item item = parse_at(offset, false);
        if (item.kind == input_kind::incomplete) {
            if (cut == when_cut::rest_in_time) {
                int wait_ms = answer_expected() ? split_answer_wait_ms : escape_wait_ms;
                deadline = monotonic_ns() + wait_ms * ns_per_ms;
            }
            if (cut != when_cut::as_it_stands && read_more(deadline))
                continue;
            if (cut == when_cut::rest_by_deadline)
                return item;
            item = parse_at(offset, true);
        }
        if (item.kind == input_kind::dropped || take_answer(item)) {
            remove_from_queue(offset, item.length);
            rest_after(item, input_start + offset);
            return item;
        }
        item.kind = input_kind::key;
        return item;
    }
}

// The next key, answers taken out on the way; with wait false, -1 when no key
// is there.
int next_key(bool wait)
{
    for (;;) {
        if (input_start == input_end) {
            if (escape_after_queue) {
                escape_after_queue = false;
                return escape;
            }
            if (!fill(wait ? -1 : 0))
                return -1;
        }
        if (!keyboard_is_terminal())
            return input[input_start++];
        input_item item = scan(0, when_cut::rest_in_time);
        if (item.kind != input_kind::key)
            continue;
        input_start += item.length;
        return item.key;
    }
}

// Waits for q's answer until the answer deadline; the keys typed before it and
// after it stay queued, in their order.
bool await_answer(const query& q)
{
    int64_t deadline = monotonic_ns() + answer_wait_ms * ns_per_ms;
    size_t offset = 0;  // the queue before it holds keys
    while (!q.answered) {
        if (input_start + offset == input_end) {
            if (!read_more(deadline))
                return false;
            continue;
        }
        input_item item = scan(offset, when_cut::rest_by_deadline, deadline);
        if (item.kind == input_kind::incomplete)
            return false;
        if (item.kind == input_kind::key)
            offset += item.length;
    }
    return true;
}

// The start of a key's sequence that the read before ended in, when that read
// filled its buffer (the rest was still to be read).
byte carried[longest_item];
size_t carried_count = 0;

// Puts what a read gave behind the keys already queued, key by key: a key that
// does not fit is dropped whole (as the PC-98's full key buffer drops it), so
// that no part of an arrow's sequence is left to read as Escape; an Escape that
// does not fit is kept aside and comes after the queue. An answer waited for is
// taken out. A sequence cut by the end of a full read is carried to the next;
// at the end of all the terminal sent, what it holds is as it came.
void queue_keys(const byte* bytes, size_t count, bool more_to_read)
{
    for (size_t i = 0; i < count;) {
        size_t length = 1;
        if (keyboard_is_terminal()) {
            input_item item = parse_input(bytes + i, count - i, awaited_at(input_end), false);
            length = item.length;
            if (item.kind == input_kind::incomplete) {
                if (more_to_read && count - i <= sizeof carried) {
                    std::memcpy(carried, bytes + i, count - i);
                    carried_count = count - i;
                    return;
                }
                length = count - i;
            } else if (item.kind == input_kind::dropped || take_answer(item)) {
                rest_after(item, input_end);
                i += length;
                continue;
            }
        }
        if (input_end + length <= sizeof input) {
            std::memcpy(input + input_end, bytes + i, length);
            input_end += length;
            lone_escape_last = keyboard_is_terminal() && length == 1 && bytes[i] == escape;
        } else if (length == 1 && bytes[i] == escape) {
            escape_after_queue = true;
        } else if (lone_escape_last && input_end > input_start && input[input_end - 1] == escape) {
            // The key after that Escape is dropped: whatever came next would
            // read with it as another key. It goes aside, as one that did not fit.
            --input_end;
            escape_after_queue = true;
            lone_escape_last = false;
        }
        i += length;
    }
}

// Whether key is among the keys queued, and where: its offset and length. A
// terminal sends a key's sequence in one piece: an Escape that nothing follows
// is a key of its own, unless an answer may still be coming, whose rest is then
// waited for.
bool find_queued(int key, size_t& offset, size_t& length)
{
    for (offset = 0; input_start + offset < input_end;) {
        if (!keyboard_is_terminal()) {
            length = 1;
            if (input[input_start + offset] == key)
                return true;
            ++offset;
            continue;
        }
        when_cut cut = answer_expected() && !input_at_end ? when_cut::rest_in_time : when_cut::as_it_stands;
        input_item item = scan(offset, cut);
        if (item.kind != input_kind::key)
            continue;
        length = item.length;
        if (item.key == key)
            return true;
        offset += item.length;
    }
    return false;
}

bool escape_queued()
{
    size_t offset;
    size_t length;
    return find_queued(escape, offset, length);
}

}  // namespace

int keyboard_read_key()
{
    if (decoded_key >= 0) {
        int key = decoded_key;
        decoded_key = -1;
        return key;
    }
    return next_key(true);
}

bool keyboard_key_waiting()
{
    if (decoded_key < 0)
        decoded_key = next_key(false);
    return decoded_key >= 0;
}

bool keyboard_escape_waiting()
{
    // What the terminal has ready goes in behind the keys already there.
    if (input_start == input_end) {
        input_moved(input_start);
        input_start = input_end = 0;
    }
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
    return decoded_key == escape || escape_after_queue || escape_queued();
}

bool keyboard_take_key(int key)
{
    if (decoded_key == key) {
        decoded_key = -1;
        return true;
    }
    size_t offset;
    size_t length;
    if (!find_queued(key, offset, length))
        return false;
    remove_from_queue(offset, length);
    return true;
}

int keyboard_wait_fd()
{
    bool full = !keyboard_is_terminal() && input_end == sizeof input;
    return input_at_end || full ? -1 : STDIN_FILENO;
}

bool keyboard_ask_cursor(int fd, int& row, int& column)
{
    send_query(fd, cursor_query, "\x1B[6n");
    if (!await_answer(cursor_query))
        return false;
    // A terminal answers in turn: with this answer, no earlier one is still to come.
    cursor_query.unanswered = 0;
    if (cursor_query.values[0] < 1 || cursor_query.values[1] < 1)
        return false;
    row = cursor_query.values[0] - 1;
    column = cursor_query.values[1] - 1;
    return true;
}

void keyboard_ask_background(int fd)
{
    send_query(fd, background_query, "\x1B]11;?\x1B\\");
}

bool keyboard_background(int& red, int& green, int& blue)
{
    if (!background_query.answered || background_query.values[0] < 0)
        return false;
    red = background_query.values[0];
    green = background_query.values[1];
    blue = background_query.values[2];
    return true;
}
