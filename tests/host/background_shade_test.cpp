// The shade of the terminal's background, which picks the prompts' colours:
// dark where text in white stands out more than text in black, from the colour
// the terminal answers, or from COLORFGBG where it does not answer.
#include <gtest/gtest.h>

#include "machine/host/terminal/colours.h"

namespace {

struct background {
    const char* what;
    int red, green, blue;  // 0-65535, as the terminal answers
    background_shade shade;
};

TEST(background_shade, a_background_is_dark_where_white_stands_out_more_than_black)
{
    // The contrasts are WCAG's, white's first, then black's. Greys and
    // single components just either side of where the two are equal.
    const background backgrounds[] = {
        {"black", 0, 0, 0, background_shade::dark},
        {"white", 65535, 65535, 65535, background_shade::light},
        {"grey #757575 (4.61:1, 4.56:1)", 0x7575, 0x7575, 0x7575, background_shade::dark},
        {"grey #767676 (4.54:1, 4.62:1)", 0x7676, 0x7676, 0x7676, background_shade::light},
        {"grey 75C0 (4.588:1, 4.577:1)", 0x75C0, 0x75C0, 0x75C0, background_shade::dark},
        {"grey 75E0 (4.580:1, 4.585:1)", 0x75E0, 0x75E0, 0x75E0, background_shade::light},
        {"green 8980 (4.589:1, 4.576:1)", 0, 0x8980, 0, background_shade::dark},
        {"green 89C0 (4.575:1, 4.590:1)", 0, 0x89C0, 0, background_shade::light},
        {"violet BC80 0 FFFF (4.589:1, 4.576:1)", 0xBC80, 0, 0xFFFF, background_shade::dark},
        {"violet BD00 0 FFFF (4.576:1, 4.589:1)", 0xBD00, 0, 0xFFFF, background_shade::light},
    };
    for (const background& b : backgrounds)
        EXPECT_EQ(shade_of(b.red, b.green, b.blue), b.shade) << b.what;
}

TEST(background_shade, colorfgbg_gives_the_shade_of_its_last_field)
{
    // In the palette of rxvt and Konsole, 0-6 and 8 are dark, 7 (light grey)
    // and 9-15 light.
    struct setting {
        const char* value;
        background_shade shade;
    };
    const setting settings[] = {
        {"15;0", background_shade::dark},
        {"0;6", background_shade::dark},
        {"0;7", background_shade::light},
        {"0;8", background_shade::dark},
        {"0;9", background_shade::light},
        {"0;15", background_shade::light},
        {"0;default;7", background_shade::light},
        {"15;default;0", background_shade::dark},
        {"7", background_shade::light},
        {"0;default", background_shade::unknown},
        {"0;16", background_shade::unknown},
        {"0;-1", background_shade::unknown},
        {"0;7x", background_shade::unknown},
        {"", background_shade::unknown},
    };
    for (const setting& s : settings)
        EXPECT_EQ(shade_from_colorfgbg(s.value), s.shade) << "COLORFGBG=" << s.value;
    EXPECT_EQ(shade_from_colorfgbg(nullptr), background_shade::unknown);
}

}  // namespace
