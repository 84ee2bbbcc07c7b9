// The one wait of the host. Every blocking call goes through it: key reads, the
// program's timed waits, the voice catching up, the command processor, reads of
// FIFOs and devices, and every write to a terminal, pipe or device. A signal
// wakes it, so an ending signal is acted on here, in one place, wherever the
// program is blocked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <poll.h>

#include "machine/host/system/monotonic.h"

enum class woke {
    ready,     // one of the descriptors is ready (its revents say how)
    deadline,  // the deadline has passed
    signal,    // a signal that does not end the program arrived (continue, resize)
};

// Blocks until one of the count descriptors in fds is ready, the deadline
// (monotonic_ns) passes, or a signal arrives. An ending signal (Ctrl-C, SIGTERM,
// SIGHUP, SIGQUIT) ends the program here, by that signal.
woke wait_for(pollfd* fds, int count, int64_t deadline_ns);
inline woke wait_until(int64_t deadline_ns)
{
    return wait_for(nullptr, 0, deadline_ns);
}

// Makes writes to fd (1 or 2) unable to block where a signal cannot reach them:
// a terminal or pipe gets a file description of the program's own with
// O_NONBLOCK (the shell's is left as it was). Call once at start.
void make_writes_waitable(int fd);

// Writes all of data to fd. A full terminal or pipe is waited for, signals are
// acted on meanwhile, and EAGAIN only waits. A channel that can take no more
// bytes (EPIPE, EIO, ENOSPC, a hang-up) ends the run with status 1; nothing more
// is written to it.
void write_all(int fd, const void* data, size_t length);

// What a device's write watches while the device takes no bytes: input on fd
// (the keyboard, say), and heard is told each time the wait returns for it, for
// room, or for a signal that does not end the program (why says which).
struct write_watch {
    int fd;
    void (*heard)(woke why);
};
// Writes all of data to a device, which unlike a console channel may refuse
// bytes without ending the run: a write error drops the rest. While the device
// takes none, the one wait watches watch.fd too. Whether every byte was written.
bool write_all_watching(int fd, const void* data, size_t length, const write_watch& watch);

// Reads what fd has, at most length bytes, waiting for it when there is none
// yet: the count read, 0 at the end, -1 on an error.
long read_some(int fd, void* data, size_t length);
