/*
 * Finds a cell code's glyph in the tables made at build time, and encodes a glyph as UTF-8 with
 * its mark straight after its character.
 */
#include "machine/common/glyph.h"

#include "machine/common/glyph_tables/glyph_tables.h"
#include "machine/common/sjis.h"

namespace {

int put_utf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        // Shifts bind tighter than |, so U+00A5 gives C2h, then A5h.
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

const glyph& glyph_of(uint16_t code)
{
    const glyph_tables& t = built_glyph_tables;
    if (code < 0x100)
        return t.singles[code];
    int lead = code >> 8;
    // A high byte that starts no pair is dropped: 2041h shows as 41h, and the row index below
    // stays in range.
    if (!sjis_lead(static_cast<byte>(lead)))
        return t.singles[code & 0xFF];
    return t.pairs[glyph_lead_row(lead)][code & 0xFF];
}

int glyph_utf8(const glyph& g, char* out)
{
    int n = put_utf8(g.first, out);
    // U+FF76 with the mark U+3099 gives 3 + 3 bytes; no NUL is added.
    if (g.mark != 0)
        n += put_utf8(g.mark, out + n);
    return n;
}
