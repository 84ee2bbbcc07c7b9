// The view hooks of the console model. The simulated screen is the model's own
// cells; the hooks keep a second screen built only from what they report, so the
// tests can show that a real terminal mirroring them would end up the same.
#include <cstring>

#include "machine/sim/sim_state.h"

namespace {

screen_cell mirror[screen_rows][screen_columns];

void blank(screen_cell& c)
{
    c = screen_cell{blank_code, console.clear_attribute, cell_single};
}

}  // namespace

void sim_reset_view()
{
    for (auto& line : mirror)
        for (auto& c : line)
            c = screen_cell{blank_code, attr_normal, cell_single};
}

void view_cell(int row, int column)
{
    mirror[row][column] = console.cells[row][column];
    if (console.cells[row][column].part == cell_left && column + 1 < screen_columns)
        mirror[row][column + 1] = console.cells[row][column + 1];
}

void view_erase(int row, int first, int last)
{
    for (int c = first; c <= last; ++c)
        blank(mirror[row][c]);
}

void view_scroll(int top, int bottom)
{
    std::memmove(&mirror[top], &mirror[top + 1], sizeof mirror[0] * static_cast<size_t>(bottom - top));
    for (auto& c : mirror[bottom])
        blank(c);
}

void view_clear()
{
    for (int r = 0; r <= console_scroll_bottom(); ++r)
        for (auto& c : mirror[r])
            blank(c);
}

void view_cursor_shown(bool)
{
}

void view_cursor()
{
}

bool sim_view_matches(std::string* where)
{
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_columns; ++c) {
            const screen_cell& want = console.cells[r][c];
            const screen_cell& got = mirror[r][c];
            if (want.code != got.code || want.attribute != got.attribute || want.part != got.part) {
                if (where != nullptr)
                    *where = "row " + std::to_string(r) + " column " + std::to_string(c) + ": screen code " +
                             std::to_string(want.code) + " attribute " + std::to_string(want.attribute) +
                             ", view code " + std::to_string(got.code) + " attribute " +
                             std::to_string(got.attribute);
                return false;
            }
        }
    }
    return true;
}

void sim_view_repaint()
{
    std::memcpy(mirror, console.cells, sizeof mirror);
}
