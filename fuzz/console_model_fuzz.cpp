// The console model under any bytes on any channel, with colour changes and window
// clears between them. After every operation the cursor lies in the scroll area;
// at the end every double-width character has both its halves, the function-key
// line holds nothing but blanks while it is shown, and a screen rebuilt from the
// view hooks alone equals the model's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/console_mirror.h"
#include "fuzz/screen_check.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// Scanning the whole screen after every operation would slow the search tenfold;
// a broken cell stays broken, so once at the end finds it as well.
void check_screen()
{
    check(screen_cells_whole());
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
        check(cursor_on_screen());
    }
    check_screen();
    return 0;
}
