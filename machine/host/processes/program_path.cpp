/*
 * Tries candidates in PATH order and returns the first that passes the file check; nothing is
 * cached between calls.
 */
#include "machine/host/processes/program_path.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_program(const std::string& path)
{
    struct stat status {};
    // Directories can carry execute permission too, hence S_ISREG; stat follows symbolic links, so
    // a link to a program passes.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string find_program(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return is_program(name) ? name : std::string();
    if (name.empty())
        return {};
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
        size_t to = dirs.find(':', from);
        // For "/bin:/opt", to is 4 and this yields "/bin"; from then becomes 5.
        std::string dir = dirs.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            if (is_program(candidate))
                return candidate;
        }
        if (to == std::string::npos)
            return {};
        from = to + 1;
    }
}
