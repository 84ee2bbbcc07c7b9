/*
 * Walks a captured byte stream once from front to back and stops at the first fault. One reader
 * carries the position through all the steps: an ESC goes to the control sequence parser, anything
 * else is decoded as one UTF-8 character and then tested for control codes. Each step that
 * succeeds leaves the position just past what it took, so the next begins on a fresh character or
 * sequence. An empty stream passes.
 */
#include "fuzz/terminal_output_check.h"

#include <cstdio>
#include <vector>

namespace {

constexpr unsigned char escape = 0x1B;

// Holds a reference, so the checked string must outlive it. The fault text is built from at, which
// is why callers move at back before calling fail.
struct reader {
    const std::string& bytes;
    size_t at;
    std::string* where;

    bool fail(const char* why)
    {
        if (where != nullptr) {
            *where = std::string(why) + " at byte " + std::to_string(at) + ":";
            // The bytes from there, escapes and controls in hex.
            for (size_t i = at; i < bytes.size() && i < at + 24; ++i) {
                // Read as unsigned, or a byte from 80h up would be negative and print as more than
                // two hex digits.
                unsigned char b = byte_at(i);
                char text[8];
                std::snprintf(text, sizeof text, b >= 0x21 && b < 0x7F ? "%c" : " %02X ", b);
                *where += text;
            }
        }
        return false;
    }
    unsigned char byte_at(size_t i) const { return static_cast<unsigned char>(bytes[i]); }
};

// One UTF-8 character from r.at; false on a malformed, overlong or surrogate
// sequence.
bool decode(reader& r, char32_t& c)
{
    unsigned char lead = r.byte_at(r.at);
    // Counts the bytes that follow the lead; a continuation byte (80h to BFh) or F8h and up gives
    // -1.
    int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0)
        return r.fail("a byte that starts no UTF-8 character");
    if (more > 0 && r.at + static_cast<size_t>(more) >= r.bytes.size())
        return r.fail("a UTF-8 character cut short");
    c = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
    for (int k = 1; k <= more; ++k) {
        unsigned char next = r.byte_at(r.at + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80)
            return r.fail("a UTF-8 character cut short");
        // Each following byte adds six bits: E3 81 82 goes from 3 to C1h to 3042h.
        c = c << 6 | (next & 0x3F);
    }
    static constexpr char32_t least[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the least value 80h for two bytes, and so fails.
    if (c < least[more])
        return r.fail("an overlong UTF-8 sequence");
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return r.fail("a surrogate or a code point past U+10FFFF");
    r.at += static_cast<size_t>(more) + 1;
    return true;
}

// Parameters of a CSI sequence as numbers; false when they hold anything but
// digits and semicolons.
bool numbers(const std::string& text, std::vector<long>& out)
{
    // Empty text succeeds with no values, while an empty field fails, as in "2;" or ";5".
    out.clear();
    if (text.empty())
        return true;
    long value = 0;
    bool digits = false;
    for (char ch : text) {
        if (ch == ';') {
            if (!digits)
                return false;
            out.push_back(value);
            value = 0;
            digits = false;
        } else if (ch >= '0' && ch <= '9') {
            // Growth stops once value passes 100000, so a long run of digits cannot overflow and
            // still exceeds every limit tested later.
            value = value > 100000 ? value : value * 10 + (ch - '0');
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    out.push_back(value);
    return true;
}

bool rendition_valid(const std::vector<long>& values)
{
    // Always from the normal rendition: 0, then concealed, blink, reverse,
    // underline and one foreground colour (of the palette or 38;5;n), in that order.
    if (values.empty() || values[0] != 0)
        return false;
    static constexpr long order[] = {8, 5, 7, 4};
    size_t next = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        long v = values[i];
        if (v >= 30 && v <= 37) {
            if (i + 1 != values.size())
                return false;
            continue;
        }
        // The size is compared first, which keeps both reads inside the vector and makes the
        // colour the last item.
        if (v == 38)
            return i + 3 == values.size() && values[i + 1] == 5 && values[i + 2] <= 255;
        // next only moves forward, so attributes may be skipped but not repeated or swapped: 0;5;4
        // passes, 0;7;5 fails.
        while (next < 4 && order[next] != v)
            ++next;
        if (next == 4)
            return false;
        ++next;
    }
    return true;
}

// Expects r.at on an ESC already known to be followed by '['. On a fault it goes back to that ESC,
// so the report shows the whole sequence.
bool control_sequence(reader& r, int rows)
{
    size_t start = r.at;
    r.at += 2;
    std::string parameters;
    while (r.at < r.bytes.size() && r.byte_at(r.at) >= 0x20 && r.byte_at(r.at) <= 0x3F)
        parameters.push_back(r.bytes[r.at++]);
    if (r.at == r.bytes.size()) {
        r.at = start;
        return r.fail("a control sequence cut short");
    }
    char final = r.bytes[r.at++];
    std::vector<long> values;
    // The '?' would fail in numbers, so this one form is let through before it, with values left
    // empty.
    bool private_cursor = parameters == "?25" && (final == 'h' || final == 'l');
    if (!private_cursor && !numbers(parameters, values)) {
        r.at = start;
        return r.fail("a control sequence with parameters the mirror never writes");
    }
    bool ok = false;
    switch (final) {
    case 'h':
    case 'l':
        ok = private_cursor;
        break;
    case 'G':
    case 'X':
        ok = values.size() == 1 && values[0] >= 1 && values[0] <= (final == 'G' ? 81 : 80);
        break;
    case 'H':
        ok = values.size() == 2 && values[0] >= 1 && values[0] <= rows && values[1] >= 1 && values[1] <= 81;
        break;
    case 'K':
        ok = values.empty();
        break;
    case 'J':
        ok = values.size() == 1 && values[0] == 2;
        break;
    case 'm':
        ok = rendition_valid(values);
        break;
    default:
        break;
    }
    if (!ok) {
        r.at = start;
        return r.fail("a control sequence outside the translated set");
    }
    return true;
}

}  // namespace

bool terminal_output_valid(const std::string& bytes, int rows, std::string* where)
{
    reader r{bytes, 0, where};
    while (r.at < bytes.size()) {
        unsigned char b = r.byte_at(r.at);
        if (b == escape) {
            if (r.at + 1 >= bytes.size() || bytes[r.at + 1] != '[')
                return r.fail("an escape that starts no control sequence");
            if (!control_sequence(r, rows))
                return false;
            continue;
        }
        char32_t c;
        if (!decode(r, c))
            return false;
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\a') {
            // decode has already stepped past the character, which is one byte long here, so one
            // step back names it.
            --r.at;
            return r.fail("a C0 control character");
        }
        // A C1 control gets here only as two bytes, C2 80 to C2 9F; a bare 80h has already failed
        // in decode.
        if (c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return r.fail("DEL or a C1 control character");
    }
    return true;
}
