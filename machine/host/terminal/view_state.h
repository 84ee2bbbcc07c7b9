// What the files of the terminal view share: the terminal's size and encoding,
// how the console model is folded onto it, where its cursor and rendition
// stand, and the bytes on their way to it. Only the view's own files use it;
// the rest of the program has view.h.
#pragma once

#include <cstddef>

#include "machine/common/console_model.h"
#include "machine/host/terminal/colours.h"

enum class terminal_encoding { utf8, shift_jis, other };

// A cursor position or rendition the terminal may have changed on its own.
inline constexpr int unknown = -1;

struct view_state {
    int fd = -1;               // where the current console_write's bytes go
    int rows = screen_rows;    // the terminal's size
    int columns = screen_columns;
    int fold = 1;              // terminal rows per model row
    int width = screen_columns;  // model columns per terminal row
    int top = 0;               // the model line on the terminal's top row (negative: rows above the model)
    int row = unknown;         // the terminal's cursor, in terminal rows and columns
    int column = unknown;
    int lowest_row = unknown;  // the lowest terminal row written on since the screen was cleared
    int attribute = unknown;   // the model attribute the terminal's rendition now shows
    colour_depth colours = colour_depth::indexed_256;  // what the terminal draws
    background_shade background = background_shade::unknown;
    int ambiguous_columns = 1; // how wide the terminal draws a character of East Asian ambiguous width
    terminal_encoding encoding = terminal_encoding::utf8;
    char buffer[8192];
    size_t length = 0;
};

extern view_state view;
