#include "fuzz/detector_reference.h"

#include <cstdio>

#include "machine/machine.h"

namespace {

constexpr byte line_feed = 0x0A;
constexpr byte caret = 0x5E;
constexpr byte end_of_file = 0x1A;

bool all_one_byte(const std::vector<byte>& pattern)
{
    for (byte b : pattern)
        if (b != pattern[0])
            return false;
    return true;
}

// Stepping back one position at a time and retrying the byte at each comes down
// to: the furthest position not past the current one whose byte is c, and the
// match goes on after it; with none, the match starts again from the beginning.
size_t position_after(const std::vector<byte>& pattern, size_t position, byte c)
{
    // Earlier bytes are not compared again: with the pattern abcb, the text abccb matches, since
    // the second c is found at 2 and the match goes on from 3. position must be below
    // pattern.size().
    for (size_t k = position + 1; k-- > 0;)
        if (pattern[k] == c)
            return k + 1;
    return 0;
}

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::vector<std::string> command_texts(bool voice)
{
    if (!voice)
        return {"0001", "0001", "0001", "0001"};
    std::string long_text = "bu";
    while (long_text.size() < 94)
        long_text += "*u";
    return {"s2", "m1", long_text};
}

bool lead_byte(byte b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A character of the IBM rows (lead FAh to FCh) is matched in the PC-98's form,
// whichever row the text or the pattern writes it in; its bytes are looked at
// once its second byte has come. A lead without a valid second byte stands alone.
bool ibm_pair(const byte* text, size_t length, size_t i)
{
    return text[i] >= 0xFA && text[i] <= 0xFC && i + 1 < length && text[i + 1] >= 0x40 && text[i + 1] != 0x7F &&
           text[i + 1] <= 0xFC;
}

// The pattern in one form: every character, a caret never its second byte.
std::vector<byte> pattern_in_one_form(const std::vector<byte>& pattern)
{
    std::vector<byte> form = pattern;
    for (size_t i = 0; i + 1 < form.size(); ++i)
        if (lead_byte(form[i]) && form[i + 1] != caret) {
            uint16_t code = pc98_character_code(form[i], form[i + 1]);
            form[i] = static_cast<byte>(code >> 8);
            form[++i] = static_cast<byte>(code & 0xFF);
        }
    return form;
}

// What the matching looks at: each byte with the index of the text byte at
// which it is looked at.
std::vector<std::pair<byte, size_t>> bytes_looked_at(const byte* text, size_t length)
{
    std::vector<std::pair<byte, size_t>> looked;
    for (size_t i = 0; i < length; ++i) {
        byte b = text[i];
        if (b >= 0xFA && b <= 0xFC && (i + 1 == length || text[i + 1] == end_of_file))
            continue;  // a lead the file's end cuts off is dropped
        if (ibm_pair(text, length, i)) {
            uint16_t code = pc98_character_code(b, text[i + 1]);
            looked.push_back({static_cast<byte>(code >> 8), i + 1});
            looked.push_back({static_cast<byte>(code & 0xFF), i + 1});
            ++i;
        } else if (b >= 0xFA && b <= 0xFC) {
            looked.push_back({b, i + 1});
        } else if (lead_byte(b) && i + 1 < length && text[i + 1] != end_of_file) {
            looked.push_back({b, i});
            looked.push_back({text[i + 1], i + 1});
            ++i;
        } else {
            looked.push_back({b, i});
        }
    }
    return looked;
}

}  // namespace

std::vector<size_t> reference_signals(const std::vector<byte>& written_pattern, const byte* text, size_t length)
{
    std::vector<size_t> signals;
    std::vector<byte> pattern = pattern_in_one_form(written_pattern);
    bool hold_rule = all_one_byte(written_pattern);
    size_t position = 0;
    bool holding = false;
    for (auto [b, i] : bytes_looked_at(text, length)) {
        if (b == end_of_file) {
            position = 0;
            holding = false;
            continue;
        }
        if (holding && (b == line_feed || b == pattern[0]))
            continue;
        holding = false;
        if (b == caret)
            continue;
        byte c = b == line_feed ? caret : b;
        position = position_after(pattern, position, c);
        if (position == pattern.size()) {
            if (signals.empty() || signals.back() != i)
                signals.push_back(i);
            position = 0;
            holding = hold_rule;
        }
    }
    return signals;
}

std::vector<std::string> reference_signal_calls(size_t n, bool voice, const reference_ports& ports)
{
    std::vector<std::string> calls = {"command echo abcde>nul"};
    for (int i = 0; i < 5; ++i)
        calls.push_back("wait 64");
    calls.push_back("output  \x1B[1D");

    // Bits 0 and 7 are ignored, so 3E, 3F, BE and BF all count. 7FD8 wins if both ports answer.
    bool at_7fd8 = (ports.probe_7fd8 & 0x7E) == 0x3E;
    bool at_3d8 = !at_7fd8 && (ports.probe_3da & 0x7E) == 0x3E;
    if (n == 0) {
        calls.push_back("in 7FD8");
        if (!at_7fd8)
            calls.push_back("in 3DA");
    }
    for (const std::string& text : command_texts(voice)) {
        std::string frame = "\x02";
        frame += text[0] >= '0' && text[0] <= '9' ? '\x84' : '\x81';
        frame += text + "\x03";
        for (char ch : frame) {
            byte b = static_cast<byte>(ch);
            if (at_7fd8) {
                // Two status reads for each byte sent: busy, then ready.
                calls.insert(calls.end(), {"in 7FD8", "in 7FD8", "out 7FD8 " + hex(b)});
            } else if (at_3d8) {
                calls.insert(calls.end(), {"in 3DA", "in 3DA", "out 3D8 " + hex(b)});
            } else {
                calls.push_back("interrupt 1A " + hex(0x1100u | b));
            }
        }
    }
    return calls;
}
