// How each cell code's glyph is found: the PC-98's own rows and single-byte
// font from the tables here, the rest from code page 932 (glibc's iconv "CP932",
// which has the NEC and IBM rows that "SHIFT_JIS" lacks), each glyph's width
// from C.UTF-8's wcwidth. The build runs this once to make the program's tables;
// a test runs it again to check them against this system.
#include "machine/common/glyph_tables/glyph_tables.h"

#include <cwchar>
#include <locale.h>

#include "machine/common/code_conversion.h"
#include "machine/common/east_asian_width.h"
#include "machine/common/sjis.h"

namespace {

constexpr char32_t voiced_mark = 0x3099;       // combining katakana-hiragana voiced sound mark
constexpr char32_t semi_voiced_mark = 0x309A;  // combining semi-voiced sound mark
// Stand-ins for a code without a character: the geta mark is what Japanese print
// has long used for a missing kanji; a half-width cell gets the replacement character.
constexpr char32_t missing_wide = 0x3013;
constexpr char32_t missing_narrow = 0xFFFD;
// What a PC-98 draws for a code its font leaves empty: a blank of the cell's width.
constexpr char32_t blank_wide = 0x3000;

// The ANK font's glyphs for the bytes that are not plain ASCII (0 where the byte
// is ASCII or a JIS X 0201 katakana, which follow by rule).
constexpr char32_t control_glyphs[0x20] = {
    ' ',    0x2401, 0x2402, 0x2403, 0x2404, 0x2405, 0x2406, 0x2407,  // 00-07
    0x2408, 0x2409, 0x240A, 0x240B, 0x240C, 0x240D, 0x240E, 0x240F,  // 08-0F
    0x2410, 0x2411, 0x2412, 0x2413, 0x2414, 0x2415, 0x2416, 0x2417,  // 10-17
    0x2418, 0x2419, 0x241A, 0x241B, 0x2192, 0x2190, 0x2191, 0x2193,  // 18-1F: ... → ← ↑ ↓
};
// 80h-9Fh: block elements and box drawing.
constexpr char32_t graphic_glyphs_80[0x20] = {
    0x2581, 0x2582, 0x2583, 0x2584, 0x2585, 0x2586, 0x2587, 0x2588,  // ▁▂▃▄▅▆▇█
    0x258F, 0x258E, 0x258D, 0x258C, 0x258B, 0x258A, 0x2589, 0x253C,  // ▏▎▍▌▋▊▉┼
    0x2534, 0x252C, 0x2524, 0x251C, 0x2594, 0x2500, 0x2502, 0x2595,  // ┴┬┤├▔─│▕
    0x250C, 0x2510, 0x2514, 0x2518, 0x256D, 0x256E, 0x2570, 0x256F,  // ┌┐└┘╭╮╰╯
};
// E0h-FFh: lines, triangles, card suits, circles, and the date and time kanji.
constexpr char32_t graphic_glyphs_e0[0x20] = {
    0x2550, 0x255E, 0x256A, 0x2561, 0x25E2, 0x25E3, 0x25E5, 0x25E4,  // ═╞╪╡◢◣◥◤
    0x2660, 0x2665, 0x2666, 0x2663, 0x25CF, 0x25CB, 0x2571, 0x2572,  // ♠♥♦♣●○╱╲
    0x2573, 0x5186, 0x5E74, 0x6708, 0x65E5, 0x6642, 0x5206, 0x79D2,  // ╳円年月日時分秒 (narrowed below)
    ' ',    ' ',    ' ',    ' ',    '\\',   ' ',    ' ',    ' ',     // F8-FF
};

// Row 85h after its 63 half-width katakana: the small and archaic kana the
// PC-98 has in one cell, which Unicode has only full-width.
constexpr char32_t row_85_kana[5] = {0x30F0, 0x30F1, 0x30EE, 0x30F5, 0x30F6};  // ヰヱヮヵヶ
// Then the voiced and semi-voiced kana as single cells, in the order of the
// katakana block: a half-width kana with the combining mark on it.
struct voiced_kana {
    char32_t base;
    char32_t mark;
};
constexpr voiced_kana row_85_voiced[26] = {
    {0xFF76, voiced_mark}, {0xFF77, voiced_mark}, {0xFF78, voiced_mark}, {0xFF79, voiced_mark},
    {0xFF7A, voiced_mark}, {0xFF7B, voiced_mark}, {0xFF7C, voiced_mark}, {0xFF7D, voiced_mark},
    {0xFF7E, voiced_mark}, {0xFF7F, voiced_mark}, {0xFF80, voiced_mark}, {0xFF81, voiced_mark},
    {0xFF82, voiced_mark}, {0xFF83, voiced_mark}, {0xFF84, voiced_mark},       // ｶﾞ-ﾄﾞ
    {0xFF8A, voiced_mark}, {0xFF8A, semi_voiced_mark}, {0xFF8B, voiced_mark},
    {0xFF8B, semi_voiced_mark}, {0xFF8C, voiced_mark}, {0xFF8C, semi_voiced_mark},
    {0xFF8D, voiced_mark}, {0xFF8D, semi_voiced_mark}, {0xFF8E, voiced_mark},
    {0xFF8E, semi_voiced_mark},                                                // ﾊﾞﾊﾟ-ﾎﾞﾎﾟ
    {0xFF73, voiced_mark},                                                     // ｳﾞ
};

// Row 86h around its half-width box drawing: 8641h-8642h, then 8690h-869Eh.
constexpr char32_t row_86_quotes[2] = {0x201D, 0x201E};  // ” „
constexpr char32_t row_86_brackets[15] = {
    0x2019, 0x00A8, 0x2018, 0x201C, 0x3014, 0x3015, 0x3008, 0x3009,  // ’¨‘“〔〕〈〉
    0x300A, 0x300B, 0x300E, 0x300F, 0x3010, 0x3011, 0x2012,          // 《》『』【】‒
};

// Characters the PC-98 draws in one column that Unicode has only wide, each with
// the nearest one that every terminal draws narrow: the kana by the half-width
// kana of their sound, the brackets by narrow brackets of the same shape, and
// the date and time kanji by the yen sign and the unit letters of dates and
// durations (Y M D, h m s).
struct narrow_form {
    char32_t wide;
    char32_t narrow;
};
constexpr narrow_form narrow_forms[] = {
    {0x30F0, 0xFF72}, {0x30F1, 0xFF74}, {0x30EE, 0xFF9C}, {0x30F5, 0xFF76}, {0x30F6, 0xFF79},  // ヰヱヮヵヶ: ｲｴﾜｶｹ
    {0x3014, 0x2772}, {0x3015, 0x2773}, {0x3008, 0x27E8}, {0x3009, 0x27E9},  // 〔〕〈〉: ❲❳⟨⟩
    {0x300A, 0x27EA}, {0x300B, 0x27EB}, {0x300E, 0xFF62}, {0x300F, 0xFF63},  // 《》『』: ⟪⟫｢｣
    {0x3010, 0x2997}, {0x3011, 0x2998},                                      // 【】: ⦗⦘
    {0x5186, 0x00A5}, {0x5E74, 'Y'}, {0x6708, 'M'}, {0x65E5, 'D'},          // 円年月日
    {0x6642, 'h'}, {0x5206, 'm'}, {0x79D2, 's'},                             // 時分秒
};

// Position of a second byte in its row: 40h-7Eh, then 80h-FCh.
int trail_index(int trail)
{
    return trail < 0x7F ? trail - 0x40 : trail - 0x41;
}

bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

bool is_private_use(char32_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

// Columns a UTF-8 terminal gives c; measured in C.UTF-8 whatever the program's
// own locale, so the dumps of the simulated machine read the same everywhere.
uint8_t terminal_columns(locale_t utf8, char32_t c)
{
    int width = 1;
    if (utf8 != nullptr) {
        locale_t previous = uselocale(utf8);
        width = wcwidth(static_cast<wchar_t>(c));
        uselocale(previous);
    }
    return width == 2 ? 2 : 1;
}

// The glyph of c in a cell of pc98_columns; a wide character in a one-column
// cell becomes its narrow form.
glyph make(locale_t utf8, char32_t c, int pc98_columns, char32_t mark = 0)
{
    uint8_t columns = terminal_columns(utf8, c);
    if (pc98_columns == 1 && columns == 2) {
        char32_t narrow = missing_narrow;
        for (const narrow_form& f : narrow_forms)
            if (f.wide == c)
                narrow = f.narrow;
        c = narrow;
        columns = terminal_columns(utf8, c);
    }
    return glyph{c, mark, columns, static_cast<uint8_t>(pc98_columns), east_asian_ambiguous(c), false};
}

glyph missing(locale_t utf8, int pc98_columns)
{
    glyph g = make(utf8, pc98_columns == 2 ? missing_wide : missing_narrow, pc98_columns);
    g.replacement = true;
    return g;
}

char32_t single_character(int code)
{
    if (code < 0x20)
        return control_glyphs[code];
    if (code == 0x5C)
        return 0x00A5;  // ¥: the JIS X 0201 half of the screen font
    if (code == 0x7C)
        return 0x00A6;  // ¦
    if (code < 0x7F)
        return static_cast<char32_t>(code);
    if (code == 0x7F || code == 0xA0)
        return ' ';
    if (code < 0xA0)
        return graphic_glyphs_80[code - 0x80];
    if (code < 0xE0)
        return static_cast<char32_t>(0xFF61 + code - 0xA1);
    return graphic_glyphs_e0[code - 0xE0];
}

// Row 85h: half-width ASCII, half-width katakana and the kana above.
glyph row_85(locale_t utf8, int trail)
{
    int i = trail_index(trail);
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return missing(utf8, 1);
    if (i < 94) {
        int ascii = 0x21 + i;
        if (ascii == 0x5C)
            return make(utf8, 0x00A5, 1);
        if (ascii == 0x7E)
            return make(utf8, 0x203E, 1);  // overline
        return make(utf8, static_cast<char32_t>(ascii), 1);
    }
    if (i < 94 + 63)
        return make(utf8, static_cast<char32_t>(0xFF61 + i - 94), 1);
    if (i < 94 + 63 + 5)
        return make(utf8, row_85_kana[i - 94 - 63], 1);
    const voiced_kana& v = row_85_voiced[i - 94 - 63 - 5];
    return make(utf8, v.base, 1, v.mark);
}

// Row 86h: half-width quotes, box drawing (8643h-868Fh), brackets and a dash;
// then full-width box drawing (86A2h-86EDh) between codes the font leaves blank.
glyph row_86(locale_t utf8, int trail)
{
    int columns = sjis_pair_columns(0x86, static_cast<byte>(trail));
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return missing(utf8, columns);
    if (trail == 0x40)
        return make(utf8, ' ', 1);  // the no-break space, shown as the blank it is
    if (trail <= 0x42)
        return make(utf8, row_86_quotes[trail - 0x41], 1);
    if (trail <= 0x8F)
        return make(utf8, static_cast<char32_t>(0x2500 + trail_index(trail) - trail_index(0x43)), 1);
    if (trail <= 0x9E)
        return make(utf8, row_86_brackets[trail - 0x90], 1);
    if (trail >= 0xA2 && trail <= 0xED)
        return make(utf8, static_cast<char32_t>(0x2500 + trail - 0xA2), 2);
    return make(utf8, blank_wide, 2);
}

glyph from_code_page(cp932_decoder& cp932, locale_t utf8, int lead, int trail)
{
    int columns = sjis_pair_columns(static_cast<byte>(lead), static_cast<byte>(trail));
    const byte pair[2] = {static_cast<byte>(lead), static_cast<byte>(trail)};
    char32_t code = cp932_character(cp932, pair, 2);
    // The user-defined rows come back as private-use characters no font shows.
    if (code == 0 || is_control(code) || is_private_use(code))
        return missing(utf8, columns);
    return make(utf8, code, columns);
}

}  // namespace

bool derive_glyph_tables(glyph_tables& t)
{
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    for (int code = 0; code < 256; ++code)
        t.singles[code] = make(utf8, single_character(code), 1);
    cp932_decoder cp932 = open_cp932_decoder();
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis_lead(static_cast<byte>(lead)))
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            glyph& g = t.pairs[glyph_lead_row(lead)][trail];
            if (lead == 0x85)
                g = row_85(utf8, trail);
            else if (lead == 0x86)
                g = row_86(utf8, trail);
            else
                g = from_code_page(cp932, utf8, lead, trail);
        }
    }
    bool complete = cp932.to_utf32 != no_conversion && utf8 != nullptr;
    close_cp932_decoder(cp932);
    if (utf8 != nullptr)
        freelocale(utf8);
    return complete;
}
