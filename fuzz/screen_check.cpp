/*
 * Reads the global console model without changing it and answers whether its state is consistent.
 * One check walks the cells row by row up to the first fault, then the bottom row if the
 * function-key line is shown. The other tests the cursor and the stream state, and neither needs
 * the other called first.
 */
#include "fuzz/screen_check.h"

#include "machine/common/console_model.h"
#include "machine/common/sjis.h"

namespace {

bool same_glyph(const screen_cell& a, const screen_cell& b)
{
    return a.code == b.code && a.attribute == b.attribute;
}

// A right half is tested only for a left half before it; that left half's own visit compares the
// glyphs and the width, so the result counts only once the whole row is walked.
bool cell_whole(const screen_cell* line, int c)
{
    const screen_cell& cell = line[c];
    byte lead = static_cast<byte>(cell.code >> 8);
    byte trail = static_cast<byte>(cell.code);
    switch (cell.part) {
    case cell_single:
        // A byte, or a pair drawn one column wide.
        return cell.code < 0x100 || (sjis_lead(lead) && sjis_pair_columns(lead, trail) == 1);
    case cell_left:
        // The bound comes first: a left half in the last column fails without a read past the row.
        return c + 1 < screen_columns && line[c + 1].part == cell_right && same_glyph(cell, line[c + 1]) &&
               sjis_lead(lead) && sjis_pair_columns(lead, trail) == 2;
    case cell_right:
        return c > 0 && line[c - 1].part == cell_left;
    default:
        return false;
    }
}

}  // namespace

bool screen_cells_whole(std::string* where)
{
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_columns; ++c) {
            if (!cell_whole(console.cells[r], c)) {
                if (where != nullptr)
                    *where = "cell at row " + std::to_string(r) + " column " + std::to_string(c);
                return false;
            }
        }
    }
    if (!console.function_key_line)
        return true;
    for (const screen_cell& cell : console.cells[screen_rows - 1]) {
        if (cell.code != blank_code || cell.attribute != console.clear_attribute || cell.part != cell_single) {
            if (where != nullptr)
                *where = "the function-key line is not blank";
            return false;
        }
    }
    return true;
}

bool cursor_on_screen()
{
    // A pending wrap keeps column at screen_columns - 1, never one past it; a lead of -1 means
    // none is held.
    return console.row >= 0 && console.row <= console_scroll_bottom() && console.column >= 0 &&
           console.column < screen_columns && (!console.wrap_pending || console.column == screen_columns - 1) &&
           console.stream.parameter_count >= 0 && console.stream.parameter_count <= sequence_capacity &&
           (console.stream.lead == -1 || sjis_lead(static_cast<byte>(console.stream.lead))) &&
           (console.direct_lead == -1 || sjis_lead(static_cast<byte>(console.direct_lead)));
}
