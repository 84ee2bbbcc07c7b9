#include <vector>

#include "paragraph/paragraph.h"
#include "paragraph/texts.h"

int32_t pattern_pos;
bool hold_after_match;

namespace {

const byte* detector_pattern;
int32_t detector_pattern_length;
bool hold_rule;

// A character that code page 932 writes twice (髙 in the IBM row FBFCh and in
// the PC-98's EEE0h) is compared in one form, the PC-98's, in the pattern and
// in the text alike, whichever the text or the keyboard wrote: the detector
// sees the text with each such pair in that form, while the text is shown as it
// is. A lead byte of the IBM rows is held until its second byte has come.
std::vector<byte> pattern_in_one_form;
enum class pair_state : byte { none, second_byte_next, lead_held };
pair_state pair = pair_state::none;
byte held_lead = 0;

constexpr bool lead_byte(byte b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool in_ibm_rows(byte b)
{
    return b >= 0xFA && b <= 0xFC;
}

}  // namespace

void reset_paragraph_state()
{
    detector_pattern = nullptr;
    detector_pattern_length = 0;
    hold_rule = false;
    pattern_pos = 0;
    hold_after_match = false;
    pair = pair_state::none;
    speech_port = port_unprobed;
}

void set_paragraph_pattern(const byte* pattern, int32_t length, bool hold)
{
    // A caret is a line end wherever it stands, never the second byte of a pair.
    pattern_in_one_form.assign(pattern, pattern + length);
    for (int32_t i = 0; i + 1 < length; ++i)
        if (lead_byte(pattern[i]) && pattern[i + 1] != '^') {
            uint16_t code = pc98_character_code(pattern[i], pattern[i + 1]);
            pattern_in_one_form[i] = static_cast<byte>(code >> 8);
            pattern_in_one_form[++i] = static_cast<byte>(code & 0xFF);
        }
    detector_pattern = pattern_in_one_form.data();
    detector_pattern_length = length;
    hold_rule = hold;
    pair = pair_state::none;
}

void end_of_file_reset()
{
    pattern_pos = 0;
    hold_after_match = false;
    pair = pair_state::none;
}

namespace {

// Inlined where it is called: it runs for every byte shown.
[[gnu::always_inline]] inline bool detector_step(byte b)
{
    if (hold_after_match) {
        if (b == '\n' || b == detector_pattern[0])
            return false;
        hold_after_match = false;
    }
    // A caret of the text never takes part, whatever byte of a character it is:
    // in the pattern it stands for a line end.
    if (b == '^')
        return false;
    byte c = b == '\n' ? '^' : b;
    // On a mismatch step back one position at a time, retrying the same byte.
    for (;;) {
        if (detector_pattern[pattern_pos] == c) {
            ++pattern_pos;
            if (pattern_pos < detector_pattern_length)
                return false;
            hold_after_match = hold_rule;
            pattern_pos = 0;
            return true;
        }
        if (pattern_pos == 0)
            return false;
        --pattern_pos;
    }
}

}  // namespace

bool feed_detector(byte b)
{
    switch (pair) {
    case pair_state::none:
        if (b < 0x81)
            return detector_step(b);
        if (in_ibm_rows(b)) {
            held_lead = b;
            pair = pair_state::lead_held;
            return false;
        }
        if (lead_byte(b))
            pair = pair_state::second_byte_next;
        return detector_step(b);
    case pair_state::second_byte_next:
        pair = pair_state::none;
        return detector_step(b);
    case pair_state::lead_held:
        break;
    }
    pair = pair_state::none;
    if (b >= 0x40 && b != 0x7F && b <= 0xFC) {
        uint16_t code = pc98_character_code(held_lead, b);
        bool first = detector_step(static_cast<byte>(code >> 8));
        return detector_step(static_cast<byte>(code & 0xFF)) || first;
    }
    // No second byte: the lead stands alone, and b starts afresh.
    bool first = detector_step(held_lead);
    return feed_detector(b) || first;
}
