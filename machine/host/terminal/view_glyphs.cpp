#include "machine/host/terminal/view_glyphs.h"

#include <climits>
#include <cwchar>

#include "machine/common/glyph.h"
#include "machine/host/terminal/view_output.h"
#include "machine/host/terminal/view_state.h"

namespace {

// A character in the locale's own encoding; false when it has none there.
bool put_in_locale(char32_t c, int& columns)
{
    char bytes[MB_LEN_MAX];
    mbstate_t state{};
    size_t n = wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    if (n == static_cast<size_t>(-1))
        return false;
    int width = wcwidth(static_cast<wchar_t>(c));
    columns = view.encoding == terminal_encoding::shift_jis ? static_cast<int>(n)
              : width > 0                                  ? width
                                                           : 1;
    view_put(bytes, n);
    return true;
}

void put_character(char32_t c)
{
    char bytes[8];
    view_put(bytes, static_cast<size_t>(glyph_utf8(glyph{c, 0, 1, 1, false, false}, bytes)));
}

// What goes right of a box-drawing character in the second column of its
// two-column cell on a terminal that draws it one column wide: the line that
// leaves it to the right, so a frame stays unbroken (0: nothing leaves it).
// The PC-98's full-width box drawing is U+2500 to U+254B; 1 is a light line,
// 2 a heavy one, 3 the character again (the dashed lines).
constexpr char right_arm[0x4C] = {
    1, 2, 0, 0, 3, 3, 0, 0, 3, 3, 0, 0, 1, 2, 1, 2,  // ─━│┃┄┅┆┇┈┉┊┋┌┍┎┏
    0, 0, 0, 0, 1, 2, 1, 2, 0, 0, 0, 0, 1, 2, 1, 1,  // ┐┑┒┓└┕┖┗┘┙┚┛├┝┞┟
    1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2,  // ┠┡┢┣┤┥┦┧┨┩┪┫┬┭┮┯
    1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2,  // ┰┱┲┳┴┵┶┷┸┹┺┻┼┽┾┿
    1, 1, 1, 1, 2, 1, 2, 2, 2, 1, 2, 2,              // ╀╁╂╃╄╅╆╇╈╉╊╋
};

char32_t right_continuation(char32_t c)
{
    if (c < 0x2500 || c >= 0x2500 + sizeof right_arm)
        return 0;
    switch (right_arm[c - 0x2500]) {
    case 1:
        return 0x2500;
    case 2:
        return 0x2501;
    case 3:
        return c;
    default:
        return 0;
    }
}

// A form every terminal draws one column wide, for a character of ambiguous
// width in a one-column cell on a terminal that draws those two wide. ASCII,
// which every font has (Japanese fonts often lack the half-width forms).
char32_t narrow_form(char32_t c)
{
    switch (c) {
    case 0x2190: return '<';  // ←
    case 0x2191: return '^';
    case 0x2192: return '>';
    case 0x2193: return 'v';
    case 0x25A0: return '#';  // ■
    case 0x25CF: return '*';  // ●
    case 0x25CB: return 'o';  // ○
    case 0x00A6: return '|';  // ¦
    case 0x2571: return '/';
    case 0x2572: return '\\';
    case 0x2573: return 'X';
    case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509: case 0x254C: case 0x254D:
        return '-';
    case 0x2550: return '=';
    case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B: case 0x254E: case 0x254F:
    case 0x2551:
        return '|';
    default:
        break;
    }
    if (c >= 0x2500 && c <= 0x257F)
        return '+';  // corners, tees and crossings
    if (c >= 0x2580 && c <= 0x259F)
        return '#';  // block elements
    return '*';
}

}  // namespace

void view_put_narrow_stand_in(uint16_t code)
{
    const glyph& g = glyph_of(code);
    if (view.encoding == terminal_encoding::utf8 && !g.replacement)
        put_character(g.first == 0x3000 ? ' ' : narrow_form(g.first));
    else
        view_put(g.first == 0x3000 ? " " : "?");
}

int view_put_glyph(uint16_t code, int pc98_columns)
{
    const glyph& g = glyph_of(code);
    if (view.encoding == terminal_encoding::utf8) {
        int columns = g.ambiguous ? view.ambiguous_columns : g.columns;
        if (columns > pc98_columns) {
            put_character(narrow_form(g.first));
            return 1;
        }
        if (columns < pc98_columns) {
            char32_t continuation = g.mark == 0 ? right_continuation(g.first) : 0;
            if (continuation == 0) {
                // The cell is blanked first, so that its right half shows blank
                // as on the PC-98.
                view_put("\x1B[2X");
            } else {
                put_character(g.first);
                put_character(continuation);
                return 2;
            }
        }
        char bytes[8];
        view_put(bytes, static_cast<size_t>(glyph_utf8(g, bytes)));
        return columns;
    }
    if (view.encoding == terminal_encoding::shift_jis) {
        // The terminal reads code page 932 itself: a pair it has, an ASCII byte
        // or a half-width katakana goes as it is.
        int lead = code >> 8;
        bool own_row = lead == 0x85 || lead == 0x86;
        if (code >= 0x100 && !g.replacement && !own_row) {
            char pair[2] = {static_cast<char>(lead), static_cast<char>(code & 0xFF)};
            view_put(pair, 2);
            return 2;
        }
        if ((code >= 0x20 && code < 0x7F && code != 0x5C && code != 0x7C) || (code >= 0xA1 && code <= 0xDF)) {
            char single = static_cast<char>(code);
            view_put(&single, 1);
            return 1;
        }
    }
    int columns = 1;
    if (!g.replacement && g.mark == 0 && put_in_locale(g.first, columns))
        return columns;
    view_put(pc98_columns == 2 ? "??" : "?");
    return pc98_columns;
}
