// What a PC-98 screen cell shows, as Unicode: for mirroring the screen on a Linux
// terminal and for readable dumps of the simulated screen. Code page 932 (glibc's
// iconv "CP932", which has the NEC and IBM rows that "SHIFT_JIS" lacks) gives most
// double-byte characters; the PC-98's own rows 85h and 86h and its single-byte
// glyphs for control codes and the 80h-9Fh and E0h-FFh bytes come from a table
// of their nearest Unicode equivalents.
#pragma once

#include <cstdint>

struct glyph {
    char32_t first;    // the character
    char32_t mark;     // a combining mark drawn on it (a voiced sound mark), or 0
    uint8_t columns;   // columns a UTF-8 terminal gives it (wcwidth): 1 or 2
    bool replacement;  // the code has no character of its own: a stand-in of the right width
};

// The glyph of a cell code: a single byte 00h-FFh, or lead << 8 | trail for a pair.
// Never a control character: every code shows something, if only a blank.
const glyph& glyph_of(uint16_t code);

// The UTF-8 bytes of g into out (room for 8 bytes); gives their number.
int glyph_utf8(const glyph& g, char* out);
