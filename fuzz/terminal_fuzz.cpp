// The host's mirror of the console on a terminal, under any bytes on any channel,
// colour changes, window clears, repaints after a stop and resizes at any point,
// on terminals of any size (a pseudo-terminal gives the mirror its size). Everything the mirror
// writes is captured and must be a stream a terminal can take safely: valid
// UTF-8 and nothing but the mirror's own few sequences.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/terminal_output_check.h"
#include "machine/common/console_model.h"
#include "machine/host/keyboard/keyboard.h"
#include "machine/host/sound/sound.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"

int terminal_fd = -1;

namespace {

std::string terminal_bytes;
bool repaint_pending;
bool resize_pending;

// Sizes from 1 on: a terminal of size 0 would leave the last input's size in
// the mirror, which a run starts only once.
int set_terminal_size(byte rows, byte columns)
{
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(1 + rows % 64);
    ws.ws_col = static_cast<unsigned short>(1 + columns % 160);
    ioctl(terminal_fd, TIOCSWINSZ, &ws);
    return ws.ws_row;
}

// What the mirror wrote for a terminal of that many rows.
void check_terminal_bytes(int rows)
{
    std::string where;
    if (!terminal_output_valid(terminal_bytes, rows, &where)) {
        std::fprintf(stderr, "terminal output: %s\n", where.c_str());
        std::abort();
    }
    terminal_bytes.clear();
}

}  // namespace

bool terminal_in_foreground()
{
    return true;
}

void terminal_mode_resume() {}

bool take_repaint_request()
{
    bool wanted = repaint_pending;
    repaint_pending = false;
    return wanted;
}

void keep_repaint_request()
{
    repaint_pending = true;
}

bool take_resize_request()
{
    bool wanted = resize_pending;
    resize_pending = false;
    return wanted;
}

void write_all(int fd, const void* data, size_t length)
{
    if (fd != terminal_fd)
        std::abort();
    terminal_bytes.append(static_cast<const char*>(data), length);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    terminal_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_fd < 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int rows = set_terminal_size(data[0], data[1]);
    terminal_bytes.clear();
    repaint_pending = false;
    resize_pending = false;
    view_start(-1, 0, 1 + data[1] % 2);

    size_t i = 2;
    // Each operation as in the console model's target: a byte whose low two bits
    // pick a channel (3: colour, clear, repaint or resize) and whose high bits
    // give the length of the bytes that follow; a resize takes the new rows and
    // columns from the two bytes after it.
    while (i < size) {
        byte op = data[i++];
        int kind = op & 3;
        size_t length = op >> 2;
        view_use_fd(terminal_fd);
        if (kind == 3) {
            if (length < 8) {
                console_set_direct_colour(static_cast<int>(length));
            } else if (length < 32) {
                console_clear_window();
            } else if (length < 48 || size - i < 2) {
                repaint_pending = true;
                view_after_continue_or_resize();
            } else {
                // What was written before went to the terminal at its old size.
                check_terminal_bytes(rows);
                rows = set_terminal_size(data[i], data[i + 1]);
                i += 2;
                resize_pending = true;
                view_after_continue_or_resize();
            }
        } else {
            if (length > size - i)
                length = size - i;
            console_write(static_cast<console_channel>(kind), data + i, length);
            i += length;
        }
    }
    check_terminal_bytes(rows);
    return 0;
}
