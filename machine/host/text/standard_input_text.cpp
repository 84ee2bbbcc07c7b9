#include "machine/host/text/standard_input_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "machine/host/system/messages.h"

namespace {

// Standard input as the program found it, once the terminal has taken its
// place; -1 while no text names it.
int text_fd = -1;
bool text_is_regular = false;
// The arguments, as typed, that name it.
std::vector<std::string> its_names;

bool names_standard_input(const char* path, const struct stat& input)
{
    if (std::strcmp(path, "-") == 0)
        return true;
    struct stat named {};
    return stat(path, &named) == 0 && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

}  // namespace

void standard_input_text_start(int count, char** values)
{
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) != 0)
        return;
    for (int i = 2; i < count; ++i)
        if (names_standard_input(values[i], input))
            its_names.emplace_back(values[i]);
    if (its_names.empty())
        return;
    if (isatty(STDIN_FILENO))
        refuse_to_start("the text \"" + its_names.front() +
                        "\" is standard input, which is the terminal the keys come from: give the text through a "
                        "pipe or by its file name");
    int keys = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keys < 0)
        refuse_to_start("the text \"" + its_names.front() +
                        "\" is standard input, and there is no terminal to read the keys from (/dev/tty: " +
                        std::strerror(errno) + ")");
    text_fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (text_fd < 0 || dup2(keys, STDIN_FILENO) < 0)
        refuse_to_start(std::string("standard input cannot be kept for the text: ") + std::strerror(errno));
    close(keys);
    text_is_regular = S_ISREG(input.st_mode);
}

int open_standard_input_text(const char* path)
{
    if (text_fd < 0)
        return -1;
    bool named = false;
    for (const std::string& name : its_names)
        named = named || name == path;
    if (!named)
        return -1;
    // A regular file is opened anew, from its start, as opening /dev/stdin
    // opens it; a pipe has one stream, which every opening shares.
    if (text_is_regular) {
        int fd = open(("/proc/self/fd/" + std::to_string(text_fd)).c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
    }
    return fcntl(text_fd, F_DUPFD_CLOEXEC, 0);
}
