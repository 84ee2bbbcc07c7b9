// --help and --version, each as the only argument: what a Unix user tries
// first. The usage (the program's own two usage lines, then the command line as
// typed on Linux) and the version go to standard output in the terminal's
// encoding, and the program ends with status 0 before it touches the terminal
// or the sound. Every other command line is the program's own.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "machine/host/command_line/help.h"
#include "machine/host/text/encodings.h"
#include "machine/host/system/wait.h"
#include "run/texts.h"

namespace {

const char linux_usage[] =
    "\n"
    "usage: velkorn MINUTES[T] [\"/D\"PATTERN | \"/d\"PATTERN] FILE...\n"
    "       velkorn --help | --version\n"
    "See velkorn(1).\n";

[[noreturn]] void answer(const std::string& text)
{
    write_all(STDOUT_FILENO, text.data(), text.size());
    std::exit(0);
}

}  // namespace

void answer_version(int count, char** values)
{
    if (count == 2 && std::strcmp(values[1], "--version") == 0)
        answer("velkorn " VELKORN_VERSION "\n");
}

void answer_help(int count, char** values)
{
    if (count == 2 && std::strcmp(values[1], "--help") == 0) {
        std::string banner = banner_text;
        banner.replace(banner.size() - 2, 2, "\n");
        answer(cp932_to_locale(banner + usage_text_1 + usage_text_2) + linux_usage);
    }
}
