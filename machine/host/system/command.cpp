// The command processor: the program COMSPEC names, started directly (no shell
// in between) with the arguments "/c" and the line, and waited for. Whatever the
// line redirects to (the program's lines end in ">nul") is that program's own
// business: nothing here creates a file.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "machine/host/system/processes.h"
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

    posix_spawnattr_t attributes;
    init_child_attributes(&attributes);

    char* arguments[] = {const_cast<char*>(processor), const_cast<char*>("/c"), const_cast<char*>(line), nullptr};
    pid_t child;
    int failed = posix_spawn(&child, processor, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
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
