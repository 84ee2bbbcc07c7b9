#include "machine/host/keyboard/terminal_input.h"

namespace {

constexpr byte escape = 0x1B;
constexpr byte bell = 0x07;
constexpr byte string_terminator = 0x9C;  // ST as one C1 byte
constexpr int escape_key = 0x1B;
constexpr size_t longest_answer = longest_item;

input_item key(size_t length, int code)
{
    return {input_kind::key, length, code, {0, 0, 0}};
}

input_item incomplete()
{
    return {input_kind::incomplete, 0, other_key, {0, 0, 0}};
}

input_item dropped(size_t length, answer_rest rest)
{
    input_item item{input_kind::dropped, length, other_key, {0, 0, 0}};
    item.rest = rest;
    return item;
}

input_item answer(input_kind kind, size_t length, answer_rest rest = answer_rest::none)
{
    input_item item{kind, length, other_key, {0, 0, 0}};
    if (kind == input_kind::background_answer)
        item.values[0] = item.values[1] = item.values[2] = -1;
    item.rest = rest;
    return item;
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

// Digits ; digits: the two numbers, or false.
bool read_two_numbers(const byte* parameters, size_t count, int (&values)[3])
{
    int which = 0;
    bool digits[2] = {false, false};
    values[0] = values[1] = values[2] = 0;
    for (size_t i = 0; i < count; ++i) {
        byte b = parameters[i];
        if (b == ';' && which == 0) {
            which = 1;
        } else if (b >= '0' && b <= '9') {
            digits[which] = true;
            if (values[which] < 100000)
                values[which] = values[which] * 10 + (b - '0');
        } else {
            return false;
        }
    }
    return which == 1 && digits[0] && digits[1];
}

// After ESC [: parameters and intermediates up to the final byte. While the
// cursor's answer is awaited, a sequence past the bound is that answer, its
// rest dropped, and one that ends in R is it even when it cannot be read.
input_item control_sequence(const byte* bytes, size_t count, bool cursor_asked, bool at_end)
{
    size_t i = 2;
    while (i < count && i < longest_item && bytes[i] >= 0x20 && bytes[i] <= 0x3F)
        ++i;
    if (i == longest_item)
        return cursor_asked ? answer(input_kind::cursor_answer, i, answer_rest::sequence) : key(i, other_key);
    if (i == count)
        return at_end ? key(count, other_key) : incomplete();
    byte final = bytes[i];
    size_t length = i + 1;
    if (final < 0x40 || final > 0x7E)
        return key(length, other_key);  // not a key's sequence: the bytes so far make one other key
    const byte* parameters = bytes + 2;
    size_t parameter_count = i - 2;
    if (final == 'R') {
        // Also Shift, Ctrl or Alt with F3 (ESC [ 1 ; 2 R and so on): which it
        // is, only whether a query is waiting for its answer can tell.
        input_item item = key(length, other_key);
        if (read_two_numbers(parameters, parameter_count, item.values) || cursor_asked)
            item.kind = input_kind::cursor_answer;
        return item;
    }
    if (final == '~') {
        // Home is ESC [ 1 ~ or ESC [ 7 ~ on some terminals.
        bool home = parameter_count == 1 && (parameters[0] == '1' || parameters[0] == '7');
        return key(length, home ? 0x1A : other_key);
    }
    return key(length, key_of_final(final));
}

int hex_digit(byte b)
{
    if (b >= '0' && b <= '9')
        return b - '0';
    if (b >= 'a' && b <= 'f')
        return b - 'a' + 10;
    if (b >= 'A' && b <= 'F')
        return b - 'A' + 10;
    return -1;
}

// One colour component of 1 to 4 hex digits, scaled to 0-65535; the bytes
// after it from at on.
int read_component(const byte* text, size_t count, size_t& at)
{
    int value = 0;
    int digits = 0;
    while (at < count && hex_digit(text[at]) >= 0 && digits < 5) {
        value = value * 16 + hex_digit(text[at++]);
        ++digits;
    }
    if (digits == 0 || digits > 4)
        return -1;
    int most = (1 << (4 * digits)) - 1;
    return static_cast<int>(static_cast<long>(value) * 65535 / most);
}

// The text of an answer to OSC 11: 11;rgb:R/G/B.
void read_background(const byte* text, size_t count, int (&values)[3])
{
    static constexpr char head[] = "11;rgb:";
    values[0] = values[1] = values[2] = -1;
    size_t at = 0;
    for (; head[at] != '\0'; ++at)
        if (at >= count || text[at] != static_cast<byte>(head[at]))
            return;
    int read[3];
    for (int c = 0; c < 3; ++c) {
        if (c > 0 && (at >= count || text[at++] != '/'))
            return;
        read[c] = read_component(text, count, at);
        if (read[c] < 0)
            return;
    }
    if (at != count)
        return;
    for (int c = 0; c < 3; ++c)
        values[c] = read[c];
}

// Whether the ESC at bytes[at] ends a string, and where: ESC \ is its end;
// before another ESC (an answer cut after its final ESC) or ESC [ (the
// cursor's answer behind one with no end), the string ends there and the
// sequence begins anew. Past the bytes, it ends with them. Any other byte after
// ESC is the string's.
bool string_ends_at(const byte* bytes, size_t count, size_t at, size_t& end)
{
    if (at + 1 == count) {
        end = count;
        return true;
    }
    byte next = bytes[at + 1];
    if (next == '\\')
        end = at + 2;
    else if (next == escape)
        end = at + 1;
    else if (next == '[')
        end = at;
    else
        return false;
    return true;
}

// After ESC ] while the background query waits: its answer, whatever bytes it
// holds, up to BEL, ESC \ or ST, or up to a cursor answer behind it. Past the
// bound the answer is taken as unreadable, its rest dropped.
input_item operating_system_command(const byte* bytes, size_t count, bool at_end)
{
    static constexpr char ours[] = "11;";
    size_t i = 2;
    for (; i < count && i < longest_answer; ++i) {
        byte b = bytes[i];
        // A string that does not begin 11; is no answer of ours: ESC ] was
        // Alt with ], and what follows are keys.
        if (i - 2 < sizeof ours - 1 && b != static_cast<byte>(ours[i - 2]) && b != bell && b != escape
            && b != string_terminator)
            return key(2, other_key);
        size_t length = 0;
        if (b == bell || b == string_terminator) {
            length = i + 1;
        } else if (b == escape) {
            if (i + 1 == count && !at_end)
                return incomplete();  // ESC \ may still come
            size_t end = 0;
            if (!string_ends_at(bytes, count, i, end)) {
                ++i;  // ESC and the byte after it are the answer's
                continue;
            }
            length = end;
        } else {
            continue;
        }
        input_item item = answer(input_kind::background_answer, length);
        read_background(bytes + 2, i - 2, item.values);
        return item;
    }
    if (i == longest_answer)
        return answer(input_kind::background_answer, i, answer_rest::string);
    if (!at_end)
        return incomplete();
    // Cut short: the answer as it stands.
    input_item item = answer(input_kind::background_answer, count);
    read_background(bytes + 2, count - 2, item.values);
    return item;
}

// The bytes that go on with an answer past its bound, dropped up to its end.
input_item answer_rest_of(const byte* bytes, size_t count, answer_rest rest, bool at_end)
{
    for (size_t i = 0; i < count; ++i) {
        byte b = bytes[i];
        if (b == escape) {
            if (rest == answer_rest::sequence)
                return dropped(i, answer_rest::none);  // the sequence is cut: what begins here is read anew
            if (i + 1 == count)
                return at_end ? dropped(count, answer_rest::none) : i > 0 ? dropped(i, rest) : incomplete();
            size_t end = 0;
            if (string_ends_at(bytes, count, i, end))
                return dropped(end, answer_rest::none);
            ++i;
            continue;
        }
        if (rest == answer_rest::string) {
            if (b == bell || b == string_terminator)
                return dropped(i + 1, answer_rest::none);
        } else if (b < 0x20 || b > 0x3F) {
            return dropped(i + 1, answer_rest::none);  // its final byte, or one that ends it
        }
    }
    return dropped(count, rest);
}

}  // namespace

input_item parse_input(const byte* bytes, size_t count, const answers_awaited& awaited, bool at_end)
{
    if (awaited.rest != answer_rest::none)
        return answer_rest_of(bytes, count, awaited.rest, at_end);
    if (bytes[0] != escape)
        return key(1, bytes[0]);
    if (count == 1)
        return at_end ? key(1, escape_key) : incomplete();
    if (bytes[1] == escape)
        return key(1, escape_key);  // the second Escape is a key of its own
    if (bytes[1] == '[')
        return control_sequence(bytes, count, awaited.cursor, at_end);
    if (bytes[1] == 'O') {
        if (count < 3)
            return at_end ? key(count, other_key) : incomplete();
        return key(3, key_of_final(bytes[2]));
    }
    if (bytes[1] == ']' && awaited.background)
        return operating_system_command(bytes, count, at_end);
    return key(2, other_key);  // Alt with a key
}
