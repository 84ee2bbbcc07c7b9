// The characters a PC-98 screen cell shows on a UTF-8 terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/common/glyph.h"
#include "machine/common/glyph_tables/glyph_tables.h"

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
             row{0xF1, "¥", 1},          // 円, which Unicode has only wide
             row{0x82A0, "あ", 2},
             row{0x8140, "\u3000", 2},
             row{0x8160, "～", 2},
             row{0x8740, "①", 1},        // the NEC row, from code page 932
             row{0xED40, "纊", 2},       // the NEC-selected IBM row
             row{0x8540, "!", 1},        // the PC-98's half-width row 85h
             row{0x857B, "¥", 1},
             row{0x85DE, "ｲ", 1},        // ヰ, which Unicode has only wide
             row{0x85E3, "ｶ\u3099", 1},  // a voiced kana in one cell
             row{0x8643, "─", 1},        // row 86h: half-width box drawing, then full-width
             row{0x86A2, "─", 1},
             row{0xF040, "〓", 2},       // user-defined: nothing to show, a stand-in of the same width
             row{0x8130, "〓", 2},       // no such pair
             row{0x8690, "’", 1},
             row{0x8540, "!", 1},
         }) {
        EXPECT_EQ(utf8_of(r.code), r.shown) << std::hex << r.code;
        EXPECT_EQ(glyph_of(r.code).columns, r.columns) << std::hex << r.code;
    }
}

// The characters of a UTF-8 string, one string each (a voiced kana with its mark).
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        bool mark = text.compare(i, n, "\u3099") == 0 || text.compare(i, n, "\u309A") == 0;
        if (mark && !out.empty())
            out.back() += text.substr(i, n);
        else
            out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string box_drawing(int count)
{
    std::string out;
    char bytes[8];
    for (int i = 0; i < count; ++i)
        out.append(bytes, static_cast<size_t>(glyph_utf8(glyph{static_cast<char32_t>(0x2500 + i), 0, 1, 1, false, false}, bytes)));
    return out;
}

// Rows 85h and 86h as the PC-98 draws them, in the order of their second bytes
// (40h-7Eh, 80h-FCh): every code shows a character of its own (or the blank the
// font has there), one-column cells with characters every terminal draws narrow.
TEST(glyph, rows_85_and_86_as_the_pc98_screen_draws_them)
{
    std::string ascii;
    for (char c = 0x21; c <= 0x7E; ++c)
        ascii += c == 0x5C ? "¥" : c == 0x7E ? "‾" : std::string(1, c);
    const std::string row_85 = ascii +
                               "｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ"
                               "ｲｴﾜｶｹ"  // ヰヱヮヵヶ in one column
                               "ｶ\u3099ｷ\u3099ｸ\u3099ｹ\u3099ｺ\u3099ｻ\u3099ｼ\u3099ｽ\u3099ｾ\u3099ｿ\u3099ﾀ\u3099ﾁ\u3099ﾂ\u3099ﾃ\u3099ﾄ\u3099"
                               "ﾊ\u3099ﾊ\u309Aﾋ\u3099ﾋ\u309Aﾌ\u3099ﾌ\u309Aﾍ\u3099ﾍ\u309Aﾎ\u3099ﾎ\u309Aｳ\u3099";
    const std::string row_86 = " ”„" + box_drawing(76) +
                               "’¨‘“❲❳⟨⟩⟪⟫｢｣⦗⦘‒"  // 〔〕〈〉《》『』【】 in one column
                               "\u3000\u3000\u3000" + box_drawing(76);  // then 15 more blanks

    struct row {
        int lead;
        std::vector<std::string> shown;
    };
    std::vector<std::string> row_86_shown = characters(row_86);
    row_86_shown.insert(row_86_shown.end(), 15, "\u3000");
    for (const row& r : {row{0x85, characters(row_85)}, row{0x86, row_86_shown}}) {
        ASSERT_EQ(r.shown.size(), 188u) << std::hex << r.lead;
        for (int i = 0; i < 188; ++i) {
            int trail = i < 63 ? 0x40 + i : 0x41 + i;
            uint16_t code = static_cast<uint16_t>(r.lead << 8 | trail);
            const glyph& g = glyph_of(code);
            int pc98_columns = r.lead == 0x86 && trail >= 0x9F ? 2 : 1;
            EXPECT_EQ(utf8_of(code), r.shown[i]) << std::hex << code;
            EXPECT_EQ(g.pc98_columns, pc98_columns) << std::hex << code;
            // Wide box drawing is ambiguous: how wide it comes out is the terminal's.
            EXPECT_TRUE(g.columns == pc98_columns || (pc98_columns == 2 && g.ambiguous)) << std::hex << code;
            EXPECT_FALSE(g.replacement) << std::hex << code;
        }
    }
}

// The single-byte font (graph mode shows every byte this way), from 80h to FFh.
TEST(glyph, single_byte_graphics_as_the_pc98_screen_draws_them)
{
    const std::vector<std::string> shown = characters(
        "▁▂▃▄▅▆▇█▏▎▍▌▋▊▉┼┴┬┤├▔─│▕┌┐└┘╭╮╰╯"
        " ｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ"
        "═╞╪╡◢◣◥◤♠♥♦♣●○╱╲╳"
        "¥YMDhms"  // 円年月日時分秒 in one column
        "    \\   ");
    ASSERT_EQ(shown.size(), 128u);
    for (int code = 0x80; code <= 0xFF; ++code) {
        EXPECT_EQ(utf8_of(static_cast<uint16_t>(code)), shown[code - 0x80]) << std::hex << code;
        EXPECT_EQ(glyph_of(static_cast<uint16_t>(code)).columns, 1) << std::hex << code;
    }
    EXPECT_EQ(utf8_of(0x1C) + utf8_of(0x1D) + utf8_of(0x1E) + utf8_of(0x1F), "→←↑↓");
    EXPECT_EQ(utf8_of(0x7C) + utf8_of(0x7F), "¦ ");
}

TEST(glyph, the_terminal_may_choose_the_width_of_ambiguous_characters)
{
    for (uint16_t code : std::initializer_list<uint16_t>{0x8643, 0x86A2, 0x81A0, 0x81A6, 0x81A8, 0x8740, 0x95, 0xED})  // ─ ─ ○ ※ → ① ─ ○
        EXPECT_TRUE(glyph_of(code).ambiguous) << std::hex << code;
    for (uint16_t code : std::initializer_list<uint16_t>{'A', 0xB1, 0x82A0, 0x8140, 0x85DE, 0xF1, 0x8694})
        EXPECT_FALSE(glyph_of(code).ambiguous) << std::hex << code;
}

TEST(glyph, no_code_shows_a_control_character)
{
    for (int code = 0; code < 0x10000; ++code) {
        char32_t c = glyph_of(static_cast<uint16_t>(code)).first;
        ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << std::hex << code;
    }
}

// The tables were made when the program was built; derived again here they
// must be the same, or the build ran on a system whose code page 932 or
// character widths differ from this one's.
TEST(glyph, the_built_tables_are_what_this_system_derives)
{
    auto derived = std::make_unique<glyph_tables>();
    ASSERT_TRUE(derive_glyph_tables(*derived));
    auto expect_same = [](const glyph& built, const glyph& reference, int code) {
        EXPECT_EQ(built.first, reference.first) << std::hex << code;
        EXPECT_EQ(built.mark, reference.mark) << std::hex << code;
        EXPECT_EQ(built.columns, reference.columns) << std::hex << code;
        EXPECT_EQ(built.pc98_columns, reference.pc98_columns) << std::hex << code;
        EXPECT_EQ(built.ambiguous, reference.ambiguous) << std::hex << code;
        EXPECT_EQ(built.replacement, reference.replacement) << std::hex << code;
    };
    for (int code = 0; code < 256; ++code)
        expect_same(glyph_of(static_cast<uint16_t>(code)), derived->singles[code], code);
    for (int lead : {0x81, 0x9F, 0xE0, 0xFC})
        EXPECT_EQ(&glyph_of(static_cast<uint16_t>(lead << 8)), &built_glyph_tables.pairs[glyph_lead_row(lead)][0]);
    for (int row = 0; row < glyph_lead_rows; ++row)
        for (int trail = 0; trail < 256; ++trail)
            expect_same(built_glyph_tables.pairs[row][trail], derived->pairs[row][trail], row << 8 | trail);
}

}  // namespace
