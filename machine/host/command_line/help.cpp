// --help and --version, each as the only argument: what a Unix user tries
// first. The usage (the program's own two usage lines, then the command line as
// typed on Linux) and the version go to standard output in the terminal's
// encoding, and the program ends with status 0 before it touches the terminal
// or the sound. Every other command line is the program's own.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string>
#include <unistd.h>

#include "machine/common/sjis.h"
#include "machine/host/command_line/help.h"
#include "machine/host/text/text_encoding.h"
#include "machine/host/system/wait.h"
#include "run/texts.h"

namespace {

const char linux_usage[] =
    "\n"
    "usage: velkorn MINUTES[T] [\"/D\"PATTERN | \"/d\"PATTERN] FILE...\n"
    "       velkorn --help | --version\n"
    "See velkorn(1).\n";

// text (code page 932) in the locale's character set; the C and POSIX locales
// count as UTF-8, as for the arguments. A character the set lacks becomes "?".
std::string in_locale(const std::string& text)
{
    const char* codeset = nl_langinfo(CODESET);
    if (names_shift_jis(codeset))
        return text;
    bool ascii = std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    iconv_t to = iconv_open(ascii ? "UTF-8" : codeset, "CP932");
    if (to == reinterpret_cast<iconv_t>(-1))
        to = iconv_open("UTF-8", "CP932");
    if (to == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    while (in_left > 0 && iconv(to, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1) && errno != E2BIG) {
        size_t skip = sjis_lead(static_cast<byte>(*in)) && in_left >= 2 ? 2 : 1;
        in += skip;
        in_left -= skip;
        *o++ = '?';
        --out_left;
    }
    iconv_close(to);
    out.resize(out.size() - out_left);
    return out;
}

[[noreturn]] void answer(const std::string& text)
{
    write_all(STDOUT_FILENO, text.data(), text.size());
    std::exit(0);
}

}  // namespace

void answer_help_or_version(int count, char** values)
{
    if (count != 2)
        return;
    if (std::strcmp(values[1], "--version") == 0)
        answer("velkorn " VELKORN_VERSION "\n");
    if (std::strcmp(values[1], "--help") == 0) {
        std::string banner = banner_text;
        banner.replace(banner.size() - 2, 2, "\n");
        answer(in_locale(banner + usage_text_1 + usage_text_2) + linux_usage);
    }
}
