#include "fuzz/text_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A pipe is filled before it is read, so its content must fit its buffer.
constexpr size_t pipe_room = 60000;

}  // namespace

int file_with(const byte* data, size_t length, bool as_pipe)
{
    if (as_pipe && length <= pipe_room) {
        int ends[2];
        if (pipe(ends) != 0)
            std::abort();
        if (length > 0 && write(ends[1], data, length) != static_cast<ssize_t>(length))
            std::abort();
        close(ends[1]);
        return ends[0];
    }
    int fd = memfd_create("text", 0);
    if (fd < 0)
        std::abort();
    if (length > 0 && write(fd, data, length) != static_cast<ssize_t>(length))
        std::abort();
    lseek(fd, 0, SEEK_SET);
    return fd;
}
