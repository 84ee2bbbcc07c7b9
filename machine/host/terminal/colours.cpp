// The contrasts below are the WCAG ratio of the colour to black (dark) or to
// white (light), in xterm's palette; 4.5:1 is what text needs to be read with
// weak sight. Every colour chosen is one of the 256-colour set, and is sent as
// its index: a terminal that takes a red, green and blue sequence draws the
// index alike, while one that does not (GNU screen 4, which draws 38;2 as one
// of its 8 colours) draws the index right.
#include <cmath>
#include <cstdlib>

#include "machine/host/terminal/colours.h"

namespace {

constexpr int red = 2;
constexpr int cyan = 5;
constexpr int yellow = 6;

// Black, blue, magenta and green are the palette's, as the shown file asks for
// them; white is the terminal's own foreground, so it reads on a light
// background as on a dark one.
constexpr const char* palette[8] = {";30", ";34", ";31", ";35", ";32", ";36", ";33", ""};

// Red, cyan and yellow are the colours the prompts are drawn in (the time-up
// announcement, the line number, the continue prompt), in their form for each
// background.
struct prompt_colours {
    const char* red;
    const char* cyan;
    const char* yellow;
};

// Background unknown: forms that read on black and on white alike. In the
// palette, its own (a palette made for a light background has dark ones). In
// 256 colours a gold and a teal: 6.3:1 and 4.8:1 on black, 3.3:1 and 4.4:1 on
// white, where the palette's yellow and cyan are 1.7:1 and 2.0:1.
constexpr prompt_colours unknown_palette{";31", ";36", ";33"};
constexpr prompt_colours unknown_256{";31", ";38;5;30", ";38;5;136"};
// Dark: the bright forms, 19.6:1 (yellow) and 16.7:1 (cyan) on black. The
// palette's bright red is 5.3:1 on black, but under 4.5:1 on the dark greys of
// many themes: with 256 colours it is a light red, 7.1:1 on black and 5.0:1 on
// #282828. With 8 colours they are the bold forms, which a terminal of 8
// colours draws bright (the Linux console, xterm).
constexpr prompt_colours dark_8{";1;31", ";1;36", ";1;33"};
constexpr prompt_colours dark_16{";91", ";96", ";93"};
constexpr prompt_colours dark_256{";38;5;203", ";96", ";93"};
// Light: a dark red, teal and gold, 7.4:1, 7.5:1 and 5.7:1 on white. A palette
// has no dark yellow or cyan to count on (xterm's are 1.7:1 and 2.0:1), so
// with the palette alone they are the terminal's own foreground, in bold.
constexpr prompt_colours light_palette{";31", ";1", ";1"};
constexpr prompt_colours light_256{";38;5;124", ";38;5;23", ";38;5;94"};

const prompt_colours& prompt_colours_for(colour_depth depth, background_shade shade)
{
    bool palette_only = depth == colour_depth::palette_8 || depth == colour_depth::palette_16;
    switch (shade) {
    case background_shade::dark:
        return depth == colour_depth::palette_8 ? dark_8 : depth == colour_depth::palette_16 ? dark_16 : dark_256;
    case background_shade::light:
        return palette_only ? light_palette : light_256;
    case background_shade::unknown:
        break;
    }
    return palette_only ? unknown_palette : unknown_256;
}

// The WCAG relative luminance of a component 0-65535.
double linear(int component)
{
    double c = component / 65535.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

background_shade shade_of(int r, int g, int b)
{
    double luminance = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    // Where white on it and black on it have the same contrast:
    // (1 + 0.05) / (L + 0.05) = (L + 0.05) / 0.05.
    return luminance < 0.1791 ? background_shade::dark : background_shade::light;
}

background_shade shade_from_colorfgbg(const char* value)
{
    if (value == nullptr)
        return background_shade::unknown;
    // The background is the last field ("fg;bg" or "fg;xpm;bg").
    const char* last = value;
    for (const char* p = value; *p != '\0'; ++p)
        if (*p == ';')
            last = p + 1;
    char* end = nullptr;
    long n = std::strtol(last, &end, 10);
    if (end == last || *end != '\0' || n < 0 || n > 15)
        return background_shade::unknown;  // "default" and the like say nothing
    return n <= 6 || n == 8 ? background_shade::dark : background_shade::light;
}

const char* colour_parameters(colour_depth depth, background_shade shade, int colour)
{
    if (depth == colour_depth::none)
        return "";
    const prompt_colours& prompts = prompt_colours_for(depth, shade);
    switch (colour) {
    case red:
        return prompts.red;
    case cyan:
        return prompts.cyan;
    case yellow:
        return prompts.yellow;
    default:
        return palette[colour & 7];
    }
}
