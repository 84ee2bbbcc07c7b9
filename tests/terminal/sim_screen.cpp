// The simulated PC-98's screen after a scripted run, as the rows a terminal
// mirroring it shows (each cell's glyph, a narrow glyph in a wide cell followed by
// a blank, a secret cell as blanks, trailing blanks dropped), for comparing with the built program in a
// real terminal.
//
//   sim_screen first-key|end KEYS COMMAND-TAIL [NAME HOST-FILE]...
//
// "first-key" takes the screen as it is when the program reads its first key,
// "end" when the run has ended. KEYS are the key codes typed, one byte each.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/common/glyph.h"
#include "machine/sim/sim.h"

namespace {

std::string mirrored_row(int row)
{
    std::string out;
    for (const screen_cell& cell : console.cells[row]) {
        if (cell.part == cell_right)
            continue;
        int pc98_columns = cell.part == cell_left ? 2 : 1;
        if ((cell.attribute & attr_visible) == 0) {
            out.append(static_cast<size_t>(pc98_columns), ' ');  // secret: the PC-98 shows nothing
            continue;
        }
        const glyph& g = glyph_of(cell.code);
        char bytes[8];
        out.append(bytes, static_cast<size_t>(glyph_utf8(g, bytes)));
        for (int c = g.columns; c < pc98_columns; ++c)
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

void print_screen()
{
    for (int r = 0; r < screen_rows; ++r)
        std::printf("%s\n", mirrored_row(r).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (argc - 4) % 2 != 0)
        return 2;
    bool at_first_key = std::strcmp(argv[1], "first-key") == 0;
    sim_reset();
    for (int i = 4; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i + 1], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sim_make_file(argv[i], bytes);
    }
    sim_type(argv[2]);
    if (at_first_key)
        sim_when(sim_key_reads, 1, [] {
            print_screen();
            throw sim_exit{0};
        });
    int status = sim_run(argv[3]);
    if (!at_first_key)
        print_screen();
    return status == sim_run_aborted ? 1 : 0;
}
