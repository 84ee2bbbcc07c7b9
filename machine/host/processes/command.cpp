// The command processor: the program COMSPEC names (a name without a slash
// looked for along PATH, never in the current directory), started directly (no
// shell in between) with the arguments "/c" and the line, in a process group of
// its own, and waited for in the one wait. Its only effect is the time it takes:
// it reads and writes the null device, so its output never reaches the screen
// behind the console's back. Whatever the line redirects to (the program's lines
// end in ">nul") is that program's own business: nothing here creates a file.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/host/processes/command.h"
#include "machine/host/processes/processes.h"
#include "machine/host/processes/program_path.h"
#include "machine/host/system/wait.h"

namespace {

// The longest line MS-DOS takes into a command tail after "/c ".
constexpr size_t longest_line = 123;

// Waits in the one wait until the child has ended; its exit code, or -1 when it
// did not exit by itself. What it started in its group ends with it.
int wait_for_child(pid_t child)
{
    int status = 0;
    child_ended_by(child, status, no_deadline, true);
    end_child(child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool command_can_run(const char* line)
{
    return std::getenv("COMSPEC") != nullptr && std::strlen(line) <= longest_line;
}

int run_command_line(const char* line)
{
    if (!command_can_run(line))
        return -1;
    const char* processor = std::getenv("COMSPEC");
    std::string program = find_program(processor);
    if (program.empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    char* arguments[] = {const_cast<char*>(processor), const_cast<char*>("/c"), const_cast<char*>(line), nullptr};
    pid_t child = start_child(program.c_str(), arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0)
        return -1;
    return wait_for_child(child);
}
