// The bytes that draw a cell's code on the terminal, in the terminal's
// encoding: UTF-8 (with the width the terminal gives each character made to
// fit the PC-98 cell), Shift-JIS as the terminal reads it itself, or whatever
// the locale's encoding has.
#pragma once

#include <cstdint>

// Puts the glyph of code for a cell of pc98_columns; gives the columns the
// terminal takes for it.
int view_put_glyph(uint16_t code, int pc98_columns);

// Puts a stand-in one column wide for the double-width character code, on a
// terminal too narrow to draw it.
void view_put_narrow_stand_in(uint16_t code);
