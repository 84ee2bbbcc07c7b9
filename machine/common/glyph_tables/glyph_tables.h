// The glyph of every cell code, in the layout glyph_of reads. The tables the
// program uses are made when it is built, by running the derivation below once
// (glyph_table_generator); a start then builds nothing it could know in advance.
#pragma once

#include "machine/common/glyph.h"

constexpr int glyph_lead_rows = 60;  // 81h-9Fh and E0h-FCh

struct glyph_tables {
    glyph singles[256];
    glyph pairs[glyph_lead_rows][256];  // by lead row, then by second byte
};

// The row of a lead byte 81h-9Fh or E0h-FCh in glyph_tables::pairs.
constexpr int glyph_lead_row(int lead)
{
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
}

// The tables made at build time (a generated source).
extern const glyph_tables built_glyph_tables;

// The tables derived here and now: code page 932 through iconv, and the widths
// C.UTF-8's wcwidth gives. False, with the stand-ins in place, when this system
// has no CP932 converter or no C.UTF-8 locale.
bool derive_glyph_tables(glyph_tables& out);
