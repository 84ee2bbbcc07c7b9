// The view hooks for the console model fuzz target: each one checks that what it
// is told lies on the screen, then applies it to the mirror.
#include "fuzz/console_mirror.h"

#include <cstdlib>
#include <cstring>

namespace {

// After mirror_reset only the view hooks write here, so a change the model fails to report leaves
// the two apart.
screen_cell mirror[screen_rows][screen_columns];
bool mirror_cursor_shown;
long hook_calls;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void check_cell(int row, int column)
{
    check(row >= 0 && row < screen_rows && column >= 0 && column < screen_columns);
}

void blank(screen_cell& c)
{
    // Uses the clear attribute in force when the hook runs, so the model must set it before
    // reporting an erase, scroll or clear.
    c = screen_cell{blank_code, console.clear_attribute, cell_single};
}

bool same(const screen_cell& a, const screen_cell& b)
{
    return a.code == b.code && a.attribute == b.attribute && a.part == b.part;
}

}  // namespace

void mirror_reset(byte start_attribute)
{
    for (auto& line : mirror)
        for (auto& c : line)
            c = screen_cell{blank_code, start_attribute, cell_single};
    mirror_cursor_shown = true;
    hook_calls = 0;
}

bool mirror_matches()
{
    // The cursor's position is not compared: view_cursor only counts its calls.
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_columns; ++c)
            if (!same(mirror[r][c], console.cells[r][c]))
                return false;
    return mirror_cursor_shown == console.cursor_shown;
}

long mirror_hook_calls()
{
    return hook_calls;
}

void view_cell(int row, int column)
{
    ++hook_calls;
    check_cell(row, column);
    // Read from the model during the call, so the cell, and the right half of a pair, must be
    // stored before the hook is called.
    const screen_cell& now = console.cells[row][column];
    // A pair is reported by its left half only.
    check(now.part != cell_right);
    mirror[row][column] = now;
    if (now.part == cell_left) {
        check(column + 1 < screen_columns);
        mirror[row][column + 1] = console.cells[row][column + 1];
    }
}

void view_erase(int row, int first, int last)
{
    ++hook_calls;
    check_cell(row, first);
    check_cell(row, last);
    check(first <= last);
    for (int c = first; c <= last; ++c)
        blank(mirror[row][c]);
}

void view_scroll(int top, int bottom)
{
    ++hook_calls;
    check(top >= 0 && top <= bottom && bottom < screen_rows);
    // Rows top + 1 to bottom move up one, and memmove allows for the overlap. With top equal to
    // bottom nothing moves and that row is just blanked.
    std::memmove(&mirror[top], &mirror[top + 1], sizeof mirror[0] * static_cast<size_t>(bottom - top));
    for (auto& c : mirror[bottom])
        blank(c);
}

void view_clear()
{
    ++hook_calls;
    // Stops at the bottom of the scroll area, so rows below it keep what they show.
    for (int r = 0; r <= console_scroll_bottom(); ++r)
        for (auto& c : mirror[r])
            blank(c);
}

void view_bell()
{
    ++hook_calls;
}

void view_cursor_shown(bool shown)
{
    ++hook_calls;
    // Reported only when it changes.
    check(shown != mirror_cursor_shown && shown == console.cursor_shown);
    mirror_cursor_shown = shown;
}

void view_cursor()
{
    ++hook_calls;
}
