/*
 * Reads stream bytes one at a time through a small state machine and reports what each has
 * completed. scan_byte handles the states that take any byte, then control bytes, and passes the
 * printable ones to sequence_byte inside a sequence or to character outside one. The parameters
 * stay in the scanner after a sequence completes, so a caller must use them before feeding the
 * next byte. The waiting lead byte is kept apart from the sequence state, which lets it outlast
 * whole sequences.
 */
#include "machine/common/escape_scanner.h"

#include "machine/common/sjis.h"

namespace {

constexpr byte escape = 0x1B;

constexpr scan_report nothing{scan_event::none, 0};

scan_report character(escape_scanner& s, byte b)
{
    // Checked before the mode, so a pair already begun is completed even if graph mode was chosen
    // in between: 82h, then A0h, gives 82A0h.
    if (s.lead >= 0) {
        auto code = static_cast<uint16_t>(s.lead << 8 | b);
        s.lead = -1;
        return {scan_event::character, code};
    }
    if (s.kanji_mode && sjis_lead(b)) {
        s.lead = b;
        return nothing;
    }
    return {scan_event::character, b};
}

void begin(escape_scanner& s, scan_state state)
{
    s.state = state;
    s.parameter_count = 0;
}

void collect(escape_scanner& s, byte b)
{
    // The byte after the 64th is not stored, and the sequence will end unreported.
    if (s.parameter_count == sequence_capacity) {
        s.state = scan_overlong;
        return;
    }
    s.parameters[s.parameter_count++] = b;
}

scan_report escape_final(escape_scanner& s, byte b)
{
    // Ground is the default outcome; only [ and = below lead on to another state.
    s.state = scan_ground;
    if (s.parameter_count == 0) {
        if (b == '[') {
            begin(s, scan_control);
            return nothing;
        }
        if (b == '=') {
            s.state = scan_locate_row;
            return nothing;
        }
    } else if (s.parameter_count == 1 && s.parameters[0] == ')') {
        if (b == '3')
            s.kanji_mode = false;
        else if (b == '0')
            s.kanji_mode = true;
    }
    return {scan_event::escape_sequence, b};
}

// A byte 20h-7Eh inside a sequence.
scan_report sequence_byte(escape_scanner& s, byte b)
{
    switch (s.state) {
    case scan_escape:
        if (b == '*' && s.parameter_count == 0) {
            s.state = scan_ground;  // ESC * clears the screen: two bytes, no final to wait for
            return {scan_event::escape_sequence, b};
        }
        if (b < 0x30) {
            collect(s, b);
            return nothing;
        }
        return escape_final(s, b);
    case scan_control:
        if (b < 0x30) {
            collect(s, b);
            return nothing;
        }
        if (b < 0x40) {
            // A parameter after an intermediate, or a marker (< = > ?) after the
            // first position, is out of place.
            if (scanner_has_intermediate(s) || (b >= 0x3C && s.parameter_count > 0))
                s.state = scan_drop_next;
            else
                collect(s, b);
            return nothing;
        }
        s.state = scan_ground;
        return {scan_event::control_sequence, b};
    default:  // scan_overlong
        if (b >= 0x40)
            s.state = scan_ground;
        return nothing;
    }
}

}  // namespace

bool scanner_has_intermediate(const escape_scanner& s)
{
    // Parameter bytes start at 30h, so anything lower in the buffer is an intermediate.
    for (int i = 0; i < s.parameter_count; ++i)
        if (s.parameters[i] < 0x30)
            return true;
    return false;
}

void scanner_reset(escape_scanner& s)
{
    s = escape_scanner{};
}

scan_report scan_byte(escape_scanner& s, byte b)
{
    switch (s.state) {
    case scan_ground:
        break;
    case scan_locate_row:
        // Row and column bytes are taken whatever they are, even ESC or a control code: 23h gives
        // 3, and 0Ah gives -22, which the caller has to clamp.
        s.locate_row = b - 0x20;
        s.state = scan_locate_column;
        return nothing;
    case scan_locate_column:
        s.locate_column = b - 0x20;
        s.state = scan_ground;
        return {scan_event::locate, 0};
    case scan_drop_next:
        s.state = scan_ground;
        return nothing;
    default:
        if (b == escape) {
            s.state = scan_ground;  // a second ESC: swallowed, and what follows is drawn
            return nothing;
        }
        // The state is left as it is, so the sequence goes on after the control byte has been
        // acted on.
        if (b < 0x20)
            return {scan_event::control, b};
        // Ignored only inside a sequence; in ground state 7Fh is reported as a character.
        if (b == 0x7F)
            return nothing;
        if (b < 0x80)
            return sequence_byte(s, b);
        s.state = scan_ground;  // no sequence holds a byte 80h-FFh: the sequence is dropped, the byte drawn
        break;
    }
    if (b == escape) {
        begin(s, scan_escape);
        return nothing;
    }
    if (b < 0x20)
        return {scan_event::control, b};
    return character(s, b);
}
