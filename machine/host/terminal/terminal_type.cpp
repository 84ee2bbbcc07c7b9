// What the terminal can draw, from its terminfo entry. ncurses' headers define
// capability names as macros (columns, lines, bell), so they stay in this file.
#include <cstdlib>
#include <cstring>

#include "machine/host/terminal/colours.h"
#include "machine/host/terminal/terminal.h"

#include <curses.h>
#include <term.h>

namespace {

bool colorterm_says_direct()
{
    const char* value = std::getenv("COLORTERM");
    return value != nullptr && (std::strcmp(value, "truecolor") == 0 || std::strcmp(value, "24bit") == 0);
}

}  // namespace

colour_depth terminal_colour_depth()
{
    const char* no_colour = std::getenv("NO_COLOR");
    if (no_colour != nullptr && no_colour[0] != '\0')
        return colour_depth::none;
    int found = 0;
    if (setupterm(nullptr, terminal_fd >= 0 ? terminal_fd : 1, &found) != OK)
        return colour_depth::palette_8;
    int colours = tigetnum(const_cast<char*>("colors"));
    // The RGB flag (ncurses' extension, as in xterm-direct) says colours are
    // given as red, green and blue.
    bool rgb = tigetflag(const_cast<char*>("RGB")) > 0;
    del_curterm(cur_term);
    if (rgb || colours >= 0x1000000)
        return colour_depth::direct;
    // COLORTERM is passed on to what runs inside GNU screen or tmux, which may
    // draw fewer colours: it counts only where the entry has 256 colours.
    if (colours >= 256)
        return colorterm_says_direct() ? colour_depth::direct : colour_depth::indexed_256;
    if (colours >= 16)
        return colour_depth::palette_16;
    if (colours >= 8)
        return colour_depth::palette_8;
    return colour_depth::none;
}
