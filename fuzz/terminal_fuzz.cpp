// The host's mirror of the console on a terminal, under any bytes on any channel,
// colour changes, window clears and repaints after a stop, on terminals of any
// size (a pseudo-terminal gives the mirror its size). Everything the mirror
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
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"

int terminal_fd = -1;

namespace {

std::string terminal_bytes;
bool repaint_pending;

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
    return false;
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
    // Sizes from 1 on: a terminal of size 0 would leave the last input's size in
    // the mirror, which a run starts only once.
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(1 + data[0] % 64);
    ws.ws_col = static_cast<unsigned short>(1 + data[1] % 160);
    ioctl(terminal_fd, TIOCSWINSZ, &ws);
    int rows = ws.ws_row;
    terminal_bytes.clear();
    repaint_pending = false;
    view_start(-1, 0, 1 + data[1] % 2);

    size_t i = 2;
    // Each operation as in the console model's target: a byte whose low two bits
    // pick a channel (3: colour, clear or repaint) and whose high bits give the
    // length of the bytes that follow.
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
            } else {
                repaint_pending = true;
                view_after_continue();
            }
        } else {
            if (length > size - i)
                length = size - i;
            console_write(static_cast<console_channel>(kind), data + i, length);
            i += length;
        }
    }
    std::string where;
    if (!terminal_output_valid(terminal_bytes, rows, &where)) {
        std::fprintf(stderr, "terminal output: %s\n", where.c_str());
        std::abort();
    }
    return 0;
}
