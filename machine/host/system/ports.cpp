// I/O ports and the BIOS. No port answers here, so the speech device is always
// reached the BIOS way: the printer BIOS's output of one byte (interrupt 1Ah,
// AH = 11h) writes the byte, unbuffered, to the file or device that
// VELKORN_SPEECH_DEVICE names. Unset, the bytes are dropped.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/host/keyboard/keyboard.h"
#include "machine/host/sound/sound.h"
#include "machine/host/system/messages.h"
#include "machine/host/system/signals.h"
#include "machine/host/system/speech_device.h"
#include "machine/host/terminal/channels.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/voice/voice.h"

namespace {

constexpr int printer_bios = 0x1A;
constexpr int print_byte = 0x11;
// AH after the call: the printer took the byte.
constexpr uint16_t printed = 0x0100;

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

byte port_in(uint16_t)
{
    return 0x00;
}

void port_out(uint16_t, byte)
{
}

uint16_t interrupt_call(int number, uint16_t ax)
{
    if (number != printer_bios || ax >> 8 != print_byte)
        return ax;
    byte b = static_cast<byte>(ax & 0xFF);
    if (voice_on)
        voice_hear_device_byte(b);
    if (speech_fd >= 0)
        write_all(speech_fd, &b, 1);
    return static_cast<uint16_t>(printed | b);
}
