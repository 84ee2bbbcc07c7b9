// The command processor: the program COMSPEC names (a name without a slash
// looked for along PATH, never in the current directory), started directly (no
// shell in between) with the arguments "/c" and the line, and waited for. Its
// only effect is the time it takes: it reads and writes the null device, so its
// output never reaches the screen behind the console's back. Whatever the line
// redirects to (the program's lines end in ">nul") is that program's own
// business: nothing here creates a file.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/host/system/processes.h"
#include "machine/host/system/program_path.h"
#include "machine/host/system/signals.h"
#include "machine/host/terminal/channels.h"
#include "machine/host/voice/voice.h"

extern char** environ;

namespace {

// The longest line MS-DOS takes into a command tail after "/c ".
constexpr size_t longest_line = 123;

}  // namespace

int run_command(const char* line)
{
    voice_wait_until_heard();
    const char* processor = std::getenv("COMSPEC");
    if (processor == nullptr || std::strlen(line) > longest_line)
        return -1;
    flush_standard_output();
    std::string program = find_program(processor);
    if (program.empty())
        return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t attributes;
    init_child_attributes(&attributes);

    char* arguments[] = {const_cast<char*>(processor), const_cast<char*>("/c"), const_cast<char*>(line), nullptr};
    pid_t child;
    int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
        check_signals();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
