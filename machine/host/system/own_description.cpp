#include "machine/host/system/own_description.h"

#include <cstdio>
#include <fcntl.h>

int open_own_description(int fd, int flags)
{
    // /proc/self/fd/N names the file itself, not the description: opening it
    // makes a new one, where dup would share the old.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | flags);
}
