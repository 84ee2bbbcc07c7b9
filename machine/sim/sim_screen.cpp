// Reading the simulated screen as text.
#include "machine/common/code_conversion.h"
#include "machine/sim/sim_state.h"

namespace {

const char* const unknown = "\xEF\xBF\xBD";  // U+FFFD

// Appends the code page 932 reading of bytes, or U+FFFD when it has none.
void append_cp932(std::string& out, const byte* bytes, size_t length)
{
    // Opened at the first use and shared by every later call.
    static cp932_decoder decoder = open_cp932_decoder();
    if (!append_cp932_as_utf8(decoder, bytes, length, out))
        out += unknown;
}

void append_cell_text(std::string& out, const screen_cell& cell)
{
    unsigned code = cell.code;
    if (code < 0x20) {
        // Control codes show as their picture characters: 0Dh becomes U+240D. The picture for 7Fh
        // lies outside that run, hence its own case below.
        append_utf8(out, 0x2400 + code);  // control pictures
    } else if (code == 0x7F) {
        append_utf8(out, 0x2421);
    } else if (code < 0x7F) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x100) {
        byte b = static_cast<byte>(code);
        append_cp932(out, &b, 1);
    } else if (code >> 8 == 0x85 && (code & 0xFF) >= 0x40 && (code & 0xFF) <= 0x9E && (code & 0xFF) != 0x7F) {
        // Row 85h begins with the half-width ASCII 21h-7Eh, the second bytes skipping 7Fh.
        unsigned trail = code & 0xFF;
        // 8540h gives 21h and 857Eh gives 5Fh. Past the gap at 7Fh one more is taken off, so 8580h
        // gives 60h and 859Eh gives 7Eh.
        out.push_back(static_cast<char>(0x21 + trail - 0x40 - (trail > 0x7F ? 1 : 0)));
    } else {
        byte pair[2] = {static_cast<byte>(code >> 8), static_cast<byte>(code & 0xFF)};
        append_cp932(out, pair, 2);
    }
}

}  // namespace

std::string sim_row_bytes(int row)
{
    std::string out;
    for (const screen_cell& cell : console.cells[row]) {
        // The left cell holds the whole two-byte code, so the right one would repeat the
        // character.
        if (cell.part == cell_right)
            continue;
        if (cell.code > 0xFF)
            out.push_back(static_cast<char>(cell.code >> 8));
        out.push_back(static_cast<char>(cell.code & 0xFF));
    }
    return out;
}

std::string sim_row_text(int row, bool visible_only)
{
    std::string out;
    for (const screen_cell& cell : console.cells[row]) {
        if (cell.part == cell_right)
            continue;
        // A hidden wide character becomes two blanks, one for each cell, so that the text after it
        // keeps its column.
        if (visible_only && (cell.attribute & attr_visible) == 0)
            out += cell.part == cell_left ? "  " : " ";
        else
            append_cell_text(out, cell);
    }
    // Blanks at the end are dropped, so a test cannot tell from this text how far a row was
    // written; a row of blanks comes out empty.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

byte sim_attribute(int row, int column)
{
    return console.cells[row][column].attribute;
}

int sim_colour(int row, int column)
{
    // The colour is the top three bits of the attribute, 0 to 7: E0h gives 7.
    return console.cells[row][column].attribute >> 5;
}

bool sim_visible(int row, int column)
{
    return (console.cells[row][column].attribute & attr_visible) != 0;
}

std::string sim_row_colours(int row)
{
    std::string out;
    // One character per cell, right halves included, so the index in the string is the screen
    // column. That does not hold for sim_row_text, where a visible wide character is a single one.
    for (const screen_cell& cell : console.cells[row])
        out.push_back((cell.attribute & attr_visible) != 0 ? static_cast<char>('0' + (cell.attribute >> 5)) : '-');
    return out;
}

std::string sim_dump_screen()
{
    std::string out = "screen, cursor at row " + std::to_string(console.row) + " column " +
                      std::to_string(console.column) + (console.wrap_pending ? " (wrap pending)" : "") +
                      (console.cursor_shown ? "" : " (hidden)") +
                      (console.function_key_line ? ", function-key line shown" : ", function-key line hidden") +
                      ":\n";
    for (int r = 0; r < screen_rows; ++r) {
        std::string number = std::to_string(r);
        // Row numbers are padded to three places, so that the colour line's three blanks and bar
        // line up under them.
        out += std::string(3 - number.size(), ' ') + number + "|" + sim_row_text(r) + "\n";
        // Colours up to the last cell that is not a plain blank.
        int end = screen_columns;
        // A blank with any other attribute stops the search, so coloured or reversed blanks at the
        // end of a row stay in the dump.
        while (end > 0 && console.cells[r][end - 1].code == blank_code &&
               console.cells[r][end - 1].attribute == attr_normal)
            --end;
        bool plain = true;
        for (int c = 0; c < end; ++c)
            plain = plain && console.cells[r][c].attribute == attr_normal;
        // The colour line appears only when a cell before end differs from attr_normal. A row of
        // plain blanks has an end of 0 and gets none.
        if (!plain)
            out += "   |" + sim_row_colours(r).substr(0, static_cast<size_t>(end)) + "\n";
    }
    return out;
}
