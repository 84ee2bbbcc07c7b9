// The PC-98's eight colours on a terminal: in as many colours as the terminal
// can draw, and the colours of the prompts in the form that reads on the
// background the terminal shows behind them.
#pragma once

enum class colour_depth {
    none,         // no colours: attributes only
    palette_8,    // SGR 30-37
    palette_16,   // SGR 30-37 and the bright 90-97
    indexed_256,  // the 256-colour set too (SGR 38;5;N); a direct-colour terminal too
};

enum class background_shade { unknown, dark, light };

// What the keyboard's terminal draws: none with NO_COLOR set (not empty),
// else what its terminfo entry (TERM, through ncurses' libtinfo) says; COLORTERM
// is not asked, as GNU screen passes it on from the terminal outside. A terminal
// whose entry is not found gets the 8 colours that every terminal drawing the
// program's VT sequences has.
colour_depth terminal_colour_depth();

// The shade of a background colour, each component 0-65535: dark when text in
// white would stand out more than text in black.
background_shade shade_of(int red, int green, int blue);
// The shade COLORFGBG gives ("foreground;background" palette numbers, as rxvt
// and Konsole set it; 0-6 and 8 are dark); unknown where it is not set.
background_shade shade_from_colorfgbg(const char* value);

// The SGR parameters, each led by ';', that draw the PC-98 colour (G R B
// index 0-7) as the foreground; "" for the terminal's own foreground.
const char* colour_parameters(colour_depth depth, background_shade shade, int colour);
