// The bytes on their way to the terminal: collected, and written with one
// write(2) per console_write; the cursor moved and the rendition set with no
// more bytes than the change needs.
#pragma once

#include <cstddef>

#include "machine/machine.h"

void view_flush();
void view_put(const char* data, size_t length);
void view_put(const char* text);
void view_put_number(int n);
// The cursor to a terminal row and column (0-based).
void view_move_to(int row, int column);
// The rendition of a model attribute (colour, reverse, blink, underline, secret).
void view_set_attribute(byte attribute);
void view_put_cursor_shown(bool shown);
