// The keyboard terminal's mode: set once at start for the whole run, so keys
// typed while a file is shown wait in the queue unseen, and restored in one place
// on every way out.
#include <csignal>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "machine/host/ends/ends.h"
#include "machine/host/terminal/terminal.h"

int terminal_fd = -1;

namespace {

termios found_mode;
termios run_mode;
volatile sig_atomic_t mode_saved = 0;

// Cursor shown and attributes normal, whatever a shown file or a signal left.
constexpr char restore_sequence[] = "\x1B[m\x1B[?25h";

termios make_run_mode(const termios& found)
{
    termios mode = found;
    // Keys one at a time as they are typed, not a line after Return.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // No echo: a key read is never shown, and keys typed ahead stay unseen.
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    // Ctrl-V and Ctrl-O are keys, not the terminal's literal-next and discard.
    mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    // ISIG stays on for Ctrl-C alone, so the break key ends the program at once,
    // also while a file is shown and no key is being read. Ctrl-Z (1Ah) and
    // Ctrl-\ are keys of the program: their signals are switched off.
    mode.c_lflag |= ISIG;
    mode.c_cc[VINTR] = 0x03;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
    // Ctrl-S and Ctrl-Q are keys, and the display never freezes on them.
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // Return gives 0Dh, the PC-98's code, and no byte is changed on the way in.
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP);
    // A read returns as soon as one byte is there, with no timer of the terminal's.
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // The output flags stay as found: the channels send CR LF themselves.
    return mode;
}

// Started without a controlling terminal (setsid), the program's Ctrl-C would
// signal nobody: a keyboard terminal that is no session's controlling one is
// made the program's, so that the kernel signals it as on any terminal, at
// once, while a file is shown too. Only a session leader can take one, and
// only a terminal no other session has; nothing is taken from anyone.
void take_controlling_terminal()
{
    if (getsid(0) != getpid() || tcgetsid(STDIN_FILENO) != -1)
        return;
    if (ioctl(STDIN_FILENO, TIOCSCTTY, 0) == 0)
        keep_controlling_terminal_taken(STDIN_FILENO);
}

}  // namespace

void terminal_mode_start()
{
    if (terminal_fd >= 0)
        keep_restore_bytes(terminal_fd, restore_sequence);
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &found_mode) != 0)
        return;
    take_controlling_terminal();
    run_mode = make_run_mode(found_mode);
    keep_found_mode(STDIN_FILENO, found_mode);
    mode_saved = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &run_mode);
}

bool terminal_in_foreground()
{
    int fd = terminal_fd >= 0 ? terminal_fd : STDIN_FILENO;
    pid_t owner = tcgetpgrp(fd);
    return owner < 0 || owner == getpgrp();
}

void terminal_mode_resume()
{
    if (mode_saved != 0)
        tcsetattr(STDIN_FILENO, TCSANOW, &run_mode);
}

bool keyboard_is_terminal()
{
    return mode_saved != 0;
}
