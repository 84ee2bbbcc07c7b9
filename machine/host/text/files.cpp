// Text files: regular files, FIFOs and character devices, opened by the bytes
// the user typed, and standard input by "-" or any name of it. A directory, or anything that cannot be opened, gives none.
// Text in another encoding than code page 932 is converted as it is read.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "machine/common/text_file.h"
#include "machine/host/command_line/arguments.h"
#include "machine/host/ends/ends.h"
#include "machine/host/system/messages.h"
#include "machine/host/text/files.h"
#include "machine/host/system/signals.h"
#include "machine/host/text/standard_input_text.h"
#include "machine/host/system/worker_io.h"
#include "machine/host/text/text_encoding.h"
#include "machine/host/system/wait.h"

namespace {

// A FIFO stays open once opened: the program opens its first file once to check
// it and again to show it, and closing a FIFO in between would end the stream
// for the program writing into it.
struct kept_fifo {
    std::string path;
    int fd;
};
std::vector<kept_fifo> kept_fifos;

int open_for_reading(const char* path)
{
    for (const kept_fifo& fifo : kept_fifos)
        if (fifo.path == path)
            return fcntl(fifo.fd, F_DUPFD_CLOEXEC, 0);
    if (int fd = open_standard_input_text(path); fd >= 0)
        return fd;
    for (;;) {
        int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
        if (ending_signal != 0)
            end_for_signal();
    }
}

bool asked_before = false;  // the first open asked for is the start's check of the first file
int passed_over = 0;        // texts not shown for a shortage of the system's
int last_shortage = 0;

// A text that exists but could not be opened for a shortage is not a missing
// file: the start says so and ends; later, the text is passed over as every
// file that cannot be opened is, and counted for the end.
text_file* not_opened(const char* path, int error, bool first)
{
    std::string shortage = shortage_named(error);
    if (!shortage.empty()) {
        if (first) {
            std::string line = "velkorn: " + shown_safely(path) + " could not be opened: " + shortage + ".\n";
            write_all(STDERR_FILENO, line.data(), line.size());
            end_now(1);
        }
        ++passed_over;
        last_shortage = error;
    }
    return nullptr;
}

}  // namespace

void text_files_notice()
{
    if (passed_over == 0)
        return;
    bool one = passed_over == 1;
    std::string line = "velkorn: " + std::to_string(passed_over) + (one ? " file was" : " files were")
                       + " passed over, as " + (one ? "it" : "they") + " could not be opened: "
                       + shortage_named(last_shortage) + ".\n";
    int error = 0;
    write_what_is_taken(STDERR_FILENO, line.data(), line.size(), error);
}

bool names_a_file(const byte* name)
{
    struct stat status {};
    if (stat(original_file_name(name), &status) != 0)
        return false;
    return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
}

text_file* open_text(const byte* name)
{
    const char* path = original_file_name(name);
    bool first = !asked_before;
    asked_before = true;
    int fd = open_for_reading(path);
    if (fd < 0)
        return not_opened(path, errno, first);
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        close(fd);
        return not_opened(path, error, first);
    }
    // A FIFO or a device may have nothing to read for a long time: its reads
    // wait in the one wait, where a signal or a key is seen.
    if (!S_ISREG(status.st_mode)) {
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0)
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    if (S_ISFIFO(status.st_mode)) {
        bool kept = false;
        for (const kept_fifo& fifo : kept_fifos)
            kept = kept || fifo.path == path;
        int copy = kept ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0)
            kept_fifos.push_back(kept_fifo{path, copy});
    }
    text_file* file = text_file_from_fd(fd);
    if (file == nullptr)
        return not_opened(path, errno, first);
    convert_text_file(file);
    return file;
}

long text_read(int fd, void* data, size_t length)
{
    return read_some(fd, data, length);
}
