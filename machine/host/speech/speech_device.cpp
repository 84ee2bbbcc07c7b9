// The speech device: no port answers on Linux, so it is always reached the BIOS
// way, and each byte goes, unbuffered, to the file or device that
// VELKORN_SPEECH_DEVICE names. Unset, the bytes are dropped. A device that takes
// no more bytes holds the run up, as a printer that is not ready holds up the
// printer BIOS, for as long as it does; the user keeps the keyboard meanwhile.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "machine/host/ends/program_end.h"
#include "machine/host/keyboard/keyboard.h"
#include "machine/host/speech/speech_device.h"
#include "machine/host/system/messages.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/view.h"
#include "machine/host/voice/voice.h"

namespace {

int speech_fd = -1;

[[noreturn]] void cannot_open(const char* name, const char* reason)
{
    refuse_to_start(std::string("cannot open the speech device ") + name + ": " + reason);
}

// While the device holds the run up: Escape ends it as Escape at a prompt
// does; other keys stay for the next prompt.
void heard_while_held(woke why)
{
    if (why == woke::signal) {
        view_after_continue_or_resize();
        return;
    }
    if (keyboard_escape_waiting()) {
        if (voice_on)
            voice_silence();
        end_as_program();
    }
}

}  // namespace

void speech_device_start()
{
    // Empty is unset, as with every other setting.
    const char* name = std::getenv("VELKORN_SPEECH_DEVICE");
    if (name == nullptr || name[0] == '\0')
        return;
    // Opened for appending, a regular file created when missing. O_NONBLOCK keeps
    // the open itself from waiting: for a serial line's carrier, and for a FIFO,
    // where it fails at once when no program is reading (waiting for one could
    // hold the start for ever). It stays on, so that a device that is not ready
    // is waited for in the one wait, where keys and signals are heard.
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
    speech_fd = fd;
}

void speech_device_write(unsigned char b)
{
    if (speech_fd < 0)
        return;
    // Whatever else the device answers (its reader gone, a full disk) is not
    // looked at: the byte is dropped, as the printer BIOS's status is.
    write_all_watching(speech_fd, &b, 1, {keyboard_wait_fd(), heard_while_held});
}
