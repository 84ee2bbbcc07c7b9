// The console model under any bytes on any channel, with colour changes and window
// clears between them. After every operation the cursor lies in the scroll area;
// at the end every double-width character has both its halves, the function-key
// line holds nothing but blanks while it is shown, and a screen rebuilt from the
// view hooks alone equals the model's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/console_mirror.h"
#include "machine/common/sjis.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool same_glyph(const screen_cell& a, const screen_cell& b)
{
    return a.code == b.code && a.attribute == b.attribute;
}

void check_row(int row)
{
    const screen_cell* line = console.cells[row];
    for (int c = 0; c < screen_columns; ++c) {
        const screen_cell& cell = line[c];
        check(cell.part <= cell_right);
        byte lead = static_cast<byte>(cell.code >> 8);
        byte trail = static_cast<byte>(cell.code);
        if (cell.part == cell_single) {
            // A byte, or a pair drawn one column wide.
            check(cell.code < 0x100 || (sjis_lead(lead) && sjis_pair_columns(lead, trail) == 1));
        } else if (cell.part == cell_left) {
            check(c + 1 < screen_columns);
            check(line[c + 1].part == cell_right && same_glyph(cell, line[c + 1]));
            check(sjis_lead(lead) && sjis_pair_columns(lead, trail) == 2);
        } else {
            check(c > 0 && line[c - 1].part == cell_left);
        }
    }
}

void check_key_line_blank()
{
    if (!console.function_key_line)
        return;
    for (const screen_cell& cell : console.cells[screen_rows - 1])
        check(cell.code == blank_code && cell.attribute == console.clear_attribute && cell.part == cell_single);
}

void check_cursor()
{
    check(console.row >= 0 && console.row <= console_scroll_bottom());
    check(console.column >= 0 && console.column < screen_columns);
    check(!console.wrap_pending || console.column == screen_columns - 1);
    check(console.stream.parameter_count >= 0 && console.stream.parameter_count <= sequence_capacity);
    check(console.stream.lead == -1 || sjis_lead(static_cast<byte>(console.stream.lead)));
    check(console.direct_lead == -1 || sjis_lead(static_cast<byte>(console.direct_lead)));
}

// Scanning the whole screen after every operation would slow the search tenfold;
// a broken cell stays broken, so once at the end finds it as well.
void check_screen()
{
    for (int r = 0; r < screen_rows; ++r)
        check_row(r);
    check_key_line_blank();
    check(mirror_matches());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    byte start_attribute = data[0];
    // The cursor starts where the terminal had it: anywhere in the scroll area.
    int start = data[1];
    console_reset(start_attribute, start / screen_columns % (screen_rows - 1), start % screen_columns);
    mirror_reset(start_attribute);
    size_t i = 2;
    // Each operation: a byte whose low two bits pick a channel (3: colour or
    // clear) and whose high bits give the length of the bytes that follow.
    while (i < size) {
        byte op = data[i++];
        int kind = op & 3;
        size_t length = op >> 2;
        if (kind == 3) {
            if (length < 8)
                console_set_direct_colour(static_cast<int>(length));
            else
                console_clear_window();
        } else {
            if (length > size - i)
                length = size - i;
            console_write(static_cast<console_channel>(kind), data + i, length);
            i += length;
        }
        check_cursor();
    }
    check_screen();
    return 0;
}
