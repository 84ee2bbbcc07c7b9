// The speech device: no port answers on Linux, so it is always reached the BIOS
// way, and each byte goes, unbuffered, to the file or device that
// VELKORN_SPEECH_DEVICE names. Unset, the bytes are dropped.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/host/system/messages.h"
#include "machine/host/system/speech_device.h"
#include "machine/host/system/wait.h"

namespace {

int speech_fd = -1;

[[noreturn]] void cannot_open(const char* name, const char* reason)
{
    refuse_to_start(std::string("cannot open the speech device ") + name + ": " + reason);
}

}  // namespace

void speech_device_start()
{
    const char* name = std::getenv("VELKORN_SPEECH_DEVICE");
    if (name == nullptr)
        return;
    // Opened for appending, a regular file created when missing. O_NONBLOCK keeps
    // the open itself from waiting: for a serial line's carrier, and for a FIFO,
    // where it fails at once when no program is reading (waiting for one could
    // hold the start for ever). The writes then block again, as a printer does.
    int fd;
    do {
        fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        struct stat status {};
        if (errno == ENXIO && stat(name, &status) == 0 && S_ISFIFO(status.st_mode))
            cannot_open(name, "no program is reading from the FIFO");
        cannot_open(name, std::strerror(errno));
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    speech_fd = fd;
}

void speech_device_write(unsigned char b)
{
    if (speech_fd >= 0)
        write_all(speech_fd, &b, 1);
}
