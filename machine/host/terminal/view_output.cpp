/*
 * Collects terminal bytes in the shared view buffer until a flush writes them to view.fd. Cursor
 * moves and renditions are compared with what view remembers, and nothing is put when they already
 * match. That memory must be set to unknown whenever the terminal may have changed by itself.
 */
#include "machine/host/terminal/view_output.h"

#include <cstring>

#include "machine/host/system/wait.h"
#include "machine/host/terminal/view_state.h"

view_state view;

void view_flush()
{
    // With no descriptor the collected bytes are dropped, so the buffer cannot fill up.
    if (view.length == 0 || view.fd < 0) {
        view.length = 0;
        return;
    }
    size_t length = view.length;
    view.length = 0;
    write_all(view.fd, view.buffer, length);
}

void view_put(const char* data, size_t length)
{
    // What is already collected goes out first, which keeps the bytes in order.
    if (view.length + length > sizeof view.buffer)
        view_flush();
    std::memcpy(view.buffer + view.length, data, length);
    view.length += length;
}

void view_put(const char* text)
{
    view_put(text, std::strlen(text));
}

void view_put_number(int n)
{
    char digits[12];
    int i = sizeof digits;
    // Digits are filled in from the end; the body runs once even for 0.
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    view_put(digits + i, sizeof digits - static_cast<size_t>(i));
}

void view_move_to(int row, int column)
{
    if (view.row == row && view.column == column)
        return;
    // A move within the row needs a known column; otherwise both coordinates are sent, counted
    // from 1.
    if (view.row == row && view.column != unknown) {
        if (column == 0) {
            view_put("\r");
        } else {
            view_put("\x1B[");
            view_put_number(column + 1);
            view_put("G");
        }
    } else {
        view_put("\x1B[");
        view_put_number(row + 1);
        view_put(";");
        view_put_number(column + 1);
        view_put("H");
    }
    view.row = row;
    view.column = column;
    // view_clear scrolls this many rows, plus one, into the scrollback.
    if (row > view.lowest_row)
        view.lowest_row = row;
}

void view_set_attribute(byte attribute)
{
    if (view.attribute == attribute)
        return;
    // Starting from 0 resets the rendition, so attributes the new one lacks go off.
    view_put("\x1B[0");
    if ((attribute & attr_visible) == 0)
        view_put(";8");  // secret: concealed, still taking its cells
    if ((attribute & attr_blink) != 0)
        view_put(";5");
    if ((attribute & attr_reverse) != 0)
        view_put(";7");
    if ((attribute & attr_underline) != 0)
        view_put(";4");
    view_put(colour_parameters(view.colours, view.background, attribute >> 5));
    view_put("m");
    view.attribute = attribute;
}

void view_put_cursor_shown(bool shown)
{
    view_put(shown ? "\x1B[?25h" : "\x1B[?25l");
}
