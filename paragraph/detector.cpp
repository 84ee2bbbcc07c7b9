#include "paragraph/paragraph.h"
#include "paragraph/texts.h"

int32_t pattern_pos;
bool hold_after_match;

namespace {

const byte* detector_pattern;
int32_t detector_pattern_length;
bool hold_rule;

}  // namespace

void reset_paragraph_state()
{
    detector_pattern = nullptr;
    detector_pattern_length = 0;
    hold_rule = false;
    pattern_pos = 0;
    hold_after_match = false;
    speech_port = port_unprobed;
}

void set_paragraph_pattern(const byte* pattern, int32_t length, bool hold)
{
    detector_pattern = pattern;
    detector_pattern_length = length;
    hold_rule = hold;
}

void end_of_file_reset()
{
    pattern_pos = 0;
    hold_after_match = false;
}

bool feed_detector(byte b)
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
