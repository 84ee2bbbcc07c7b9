// Random mixtures of text, pairs, control bytes and escape sequences on all three
// channels: the screen keeps its shape (no half pair, the cursor inside the scroll
// area) and a terminal mirroring the view hooks stays equal to it.
#include <random>

#include "tests/sim/console_helpers.h"

namespace {

// Some entries leave a state behind for later pieces: the last two are unfinished, so the next
// piece on the streams continues them, ESC )3 stops pairing until ESC )0, and ESC [>1h lengthens
// the scroll area.
const char* const sequences[] = {
    "\x1B[m", "\x1B[16m", "\x1B[7;31m", "\x1B[41m", "\x1B[K", "\x1B[1K", "\x1B[2K", "\x1B[J", "\x1B[1J",
    "\x1B[2J", "\x1B*", "\x1B[5;70H", "\x1B[;80H", "\x1B[25;1H", "\x1B[3A", "\x1B[9B", "\x1B[C", "\x1B[1D",
    "\x1B[40D", "\x1B[s", "\x1B[u", "\x1B[2L", "\x1B[3M", "\x1B" "D", "\x1B" "M", "\x1B" "E", "\x1B[>1h",
    "\x1B[>1l", "\x1B[>5h", "\x1B[>5l", "\x1B[>3h", "\x1B=\x37\x6F", "\x1B]0;x\a", "\x1B[6n", "\x1B)3",
    "\x1B)0", "\x1B[", "\x1B",
};

std::string random_piece(std::mt19937& random)
{
    // Gives 0 to n - 1, so n must be positive. All choices draw on the one seeded generator.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    switch (pick(6)) {
    case 0:
        // From 1 to 90 letters, enough to run past the 80 columns of a row.
        return std::string(static_cast<size_t>(1 + pick(90)), static_cast<char>('a' + pick(26)));
    case 1: {
        // あ, 亜, half-width A, half-width ─, full-width ─, 漾
        const char* pairs[] = {"\x82\xA0", "\x88\x9F", "\x85\x60", "\x86\x43", "\x86\xA2", "\xE0\x40"};
        std::string s;
        // Counts down to 0 inclusive, which gives 1 to 40 pairs. They mix one-column and
        // two-column characters, so wide ones can meet the last column from either parity.
        for (int i = pick(40); i >= 0; --i)
            s += pairs[pick(6)];
        return s;
    }
    case 2:
        return std::string(1, static_cast<char>(pick(0x20)));
    case 3:
        return "\r\n";
    case 4:
        return sequences[pick(static_cast<int>(std::size(sequences)))];
    default:
        // Any byte at all, which includes lead bytes left without a trail byte.
        return std::string(1, static_cast<char>(pick(256)));
    }
}

void expect_screen_shape(const std::string& context)
{
    ASSERT_GE(console.row, 0) << context;
    // The limit is asked for each time because the sequences move it between rows 23 and 24.
    ASSERT_LE(console.row, console_scroll_bottom()) << context;
    ASSERT_GE(console.column, 0) << context;
    ASSERT_LT(console.column, screen_columns) << context;
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_columns; ++c) {
            const screen_cell& cell = console.cells[r][c];
            if (cell.part == cell_left) {
                ASSERT_TRUE(c + 1 < screen_columns && console.cells[r][c + 1].part == cell_right &&
                            console.cells[r][c + 1].code == cell.code)
                    << "left half without its right half at " << r << "," << c << " after " << context;
            }
            if (cell.part == cell_right) {
                // The codes need no second comparison here: the check of the left half already
                // covers them.
                ASSERT_TRUE(c > 0 && console.cells[r][c - 1].part == cell_left)
                    << "right half without its left half at " << r << "," << c << " after " << context;
            }
        }
    }
}

TEST(console_view, mirror_of_the_view_hooks_equals_the_screen)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        sim_reset();
        std::mt19937 random(seed);
        std::string recent;
        // The screen is not reset between steps, so pending wraps, held lead bytes and half-read
        // sequences meet writes on the other channel.
        for (int step = 0; step < 400; ++step) {
            std::string piece = random_piece(random);
            console_channel channel = random() % 3 == 0 ? channel_direct : channel_error;
            console_write(channel, reinterpret_cast<const byte*>(piece.data()), piece.size());
            recent = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            expect_screen_shape(recent);
            // A failed ASSERT in the helper returns only from the helper, so the loop has to stop
            // itself.
            if (HasFatalFailure())
                return;
            std::string where;
            ASSERT_TRUE(sim_view_matches(&where)) << where << " after " << recent << "\n" << sim_dump_screen();
        }
    }
}

}  // namespace
