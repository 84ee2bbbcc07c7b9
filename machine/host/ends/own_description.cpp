#include "machine/host/ends/own_description.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>

int open_own_description(int fd, int flags)
{
    // A pseudo-terminal's master side (a terminal emulator's end, /dev/ptmx)
    // opened again is a new pseudo-terminal, which nobody reads.
    unsigned int pty_number = 0;
    if (ioctl(fd, TIOCGPTN, &pty_number) == 0)
        return -1;
    // /proc/self/fd/N names the file itself, not the description: opening it
    // makes a new one, where dup would share the old.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | flags);
}
