// What a terminal may receive from the host's mirror of the console: valid UTF-8
// text with no control characters but CR, LF and BEL, and only the CSI
// sequences the mirror itself writes (cursor moves, erases, renditions and the
// cursor's display; never scroll margins, whose scrolling would keep nothing in
// the terminal's scrollback). No C1 control, no string sequence
// (OSC, DCS, APC, PM, SOS), no other escape.
#pragma once

#include <cstddef>
#include <string>

// Whether bytes are such a stream for a terminal of that many rows; where names
// the first fault when they are not.
bool terminal_output_valid(const std::string& bytes, int rows, std::string* where = nullptr);
