// What a PC-98 screen cell shows, as Unicode: for mirroring the screen on a Linux
// terminal and for readable dumps of the simulated screen. Code page 932 (glibc's
// iconv "CP932", which has the NEC and IBM rows that "SHIFT_JIS" lacks) gives most
// double-byte characters; the PC-98's own rows 85h and 86h and its single-byte
// glyphs for control codes and the 80h-9Fh and E0h-FFh bytes come from a table
// of their nearest Unicode equivalents. The glyphs are looked up in tables made
// when the program is built (glyph_tables/), so that a start builds nothing.
//
// A glyph always fits its PC-98 cell on a terminal that draws East Asian
// ambiguous characters narrow: where the PC-98 draws a character in one column
// that Unicode has only wide (the small and archaic kana of row 85h, the
// brackets of row 86h, the date and time kanji of the single-byte font), the
// glyph is the nearest character that every terminal draws narrow.
#pragma once

#include <cstdint>

struct glyph {
    char32_t first;        // the character
    char32_t mark;         // a combining mark drawn on it (a voiced sound mark), or 0
    uint8_t columns;       // columns a UTF-8 terminal gives it (wcwidth in C.UTF-8): 1 or 2
    uint8_t pc98_columns;  // columns the PC-98 screen gives the code: 1 or 2
    bool ambiguous;        // East Asian width "ambiguous": a terminal set for CJK draws it two
                           // columns wide, others one (columns counts it as one)
    bool replacement;      // the code has no character of its own: a stand-in of the right width
};

// The glyph of a cell code: a single byte 00h-FFh, or lead << 8 | trail for a pair.
// Never a control character: every code shows something, if only a blank.
const glyph& glyph_of(uint16_t code);

// The UTF-8 bytes of g into out (room for 8 bytes); gives their number.
int glyph_utf8(const glyph& g, char* out);
