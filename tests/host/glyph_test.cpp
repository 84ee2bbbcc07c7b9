// The characters a PC-98 screen cell shows on a UTF-8 terminal.
#include <gtest/gtest.h>

#include <string>

#include "machine/common/glyph.h"

namespace {

std::string utf8_of(uint16_t code)
{
    char bytes[8];
    return std::string(bytes, static_cast<size_t>(glyph_utf8(glyph_of(code), bytes)));
}

TEST(glyph, cells_show_the_pc98_characters_in_unicode)
{
    struct row {
        uint16_t code;
        const char* shown;
        int columns;  // on a UTF-8 terminal
    };
    for (const row& r : {
             row{'A', "A", 1},
             row{0x5C, "¥", 1},          // the screen font's yen sign
             row{0x1B, "␛", 1},          // the direct console's glyph for a control byte
             row{0x00, " ", 1},
             row{0x1C, "→", 1},
             row{0x80, "▁", 1},
             row{0xB1, "ｱ", 1},
             row{0xF1, "円", 2},         // wider on the terminal than its one PC-98 column
             row{0x82A0, "あ", 2},
             row{0x8140, "\u3000", 2},
             row{0x8160, "～", 2},
             row{0x8740, "①", 1},        // the NEC row, from code page 932
             row{0xED40, "纊", 2},       // the NEC-selected IBM row
             row{0x8540, "!", 1},        // the PC-98's half-width row 85h
             row{0x857B, "¥", 1},
             row{0x85DE, "ヰ", 2},
             row{0x85E3, "ｶ\u3099", 1},  // a voiced kana in one cell
             row{0x8643, "─", 1},        // row 86h: half-width box drawing, then full-width
             row{0x86A2, "─", 1},
             row{0xF040, "〓", 2},       // user-defined: nothing to show, a stand-in of the same width
             row{0x8130, "〓", 2},       // no such pair
             row{0x8690, "\uFFFD", 1},
         }) {
        EXPECT_EQ(utf8_of(r.code), r.shown) << std::hex << r.code;
        EXPECT_EQ(glyph_of(r.code).columns, r.columns) << std::hex << r.code;
    }
}

TEST(glyph, no_code_shows_a_control_character)
{
    for (int code = 0; code < 0x10000; ++code) {
        char32_t c = glyph_of(static_cast<uint16_t>(code)).first;
        ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << std::hex << code;
    }
}

}  // namespace
