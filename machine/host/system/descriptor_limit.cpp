/*
 * Checks at the start that the run may open as many descriptors as it needs, raising the soft
 * limit if the hard one allows, and can later probe whether a shortage explains a failure.
 */
#include "machine/host/system/descriptor_limit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <string>

#include "machine/host/system/messages.h"

namespace {

// With a margin over what a run was seen to use: 6 to show a file, 12 to read
// it aloud.
constexpr rlim_t needed_to_show = 16;
constexpr rlim_t needed_to_read_aloud = 32;

}  // namespace

void descriptor_limit_start(bool reading_aloud)
{
    rlim_t needed = reading_aloud ? needed_to_read_aloud : needed_to_show;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= needed)
        return;
    // Only the soft limit moves: 20 under a hard limit of 4096 becomes 32 for reading aloud. If
    // setrlimit fails, the refusal below follows.
    if (limit.rlim_max >= needed) {
        limit.rlim_cur = needed;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return;
    }
    refuse_to_start("only " + std::to_string(limit.rlim_max) + " files may be open at once (ulimit -n), and "
                    + (reading_aloud ? "reading aloud" : "a run") + " needs " + std::to_string(needed)
                    + ": raise the limit with ulimit -n " + std::to_string(needed) + " or more.");
}

int descriptors_short_of(int count)
{
    int opened[64];
    int have = 0;
    int error = 0;
    while (have < count && have < 64) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = errno == EMFILE || errno == ENFILE ? errno : 0;
            break;
        }
        opened[have++] = fd;
    }
    // The probes are given back before returning; error was kept earlier because close may change
    // errno.
    while (have > 0)
        close(opened[--have]);
    return error;
}
