// What the terminal can draw, from its terminfo entry. ncurses' headers define
// capability names as macros (columns, lines, bell), so they stay in this file.
#include <cstdlib>

#include "machine/host/terminal/colours.h"
#include "machine/host/terminal/terminal.h"

#include <curses.h>
#include <term.h>

colour_depth terminal_colour_depth()
{
    const char* no_colour = std::getenv("NO_COLOR");
    if (no_colour != nullptr && no_colour[0] != '\0')
        return colour_depth::none;
    int found = 0;
    if (setupterm(nullptr, terminal_fd >= 0 ? terminal_fd : 1, &found) != OK)
        return colour_depth::palette_8;
    int colours = tigetnum(const_cast<char*>("colors"));
    // A direct-colour entry (xterm-direct: millions of colours, or the RGB
    // flag) draws the 256-colour set as well.
    bool rgb = tigetflag(const_cast<char*>("RGB")) > 0;
    del_curterm(cur_term);
    if (colours >= 256 || rgb)
        return colour_depth::indexed_256;
    if (colours >= 16)
        return colour_depth::palette_16;
    if (colours >= 8)
        return colour_depth::palette_8;
    return colour_depth::none;
}
