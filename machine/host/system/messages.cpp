/*
 * Makes text fit to show on a terminal and builds the host's early messages on that.
 * refuse_to_start goes through say_before_start, which escapes the whole sentence, so callers may
 * put raw paths and settings into it. shortage_named stands apart: it only turns an errno into
 * words.
 */
#include "machine/host/system/messages.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "machine/host/system/wait.h"

namespace {

void append_escaped(std::string& shown, unsigned char b)
{
    constexpr char digits[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += digits[b >> 4];
    shown += digits[b & 0x0F];
}

// The length of the valid UTF-8 sequence at the start of text, or 0.
size_t utf8_length(std::string_view text)
{
    auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The bound is tested first, so a sequence cut off by the end of the text counts as invalid
    // and is not read past.
    auto continues = [&](size_t i) { return i < text.size() && (b(i) & 0xC0) == 0x80; };
    unsigned char lead = b(0);
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continues(1) || !continues(2))
            return 0;
        // Overlong forms and the UTF-16 surrogates are not characters.
        if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) >= 0xA0))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continues(1) || !continues(2) || !continues(3))
            return 0;
        // F0 followed by less than 90 is overlong; F4 followed by 90 or more lies beyond U+10FFFF.
        if ((lead == 0xF0 && b(1) < 0x90) || (lead == 0xF4 && b(1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

}  // namespace

std::string shown_safely(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            shown += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t length = b >= 0x80 ? utf8_length(text.substr(i)) : 0;
        // U+0080 to U+009F, the C1 controls, which terminals obey in UTF-8 too.
        bool c1 = length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c1) {
            // A C1 control loses both its bytes, so C2 9B becomes \xC2\x9B. An invalid byte is
            // escaped alone, and the scan resumes at the next one, which may begin a valid
            // character.
            size_t escaped = c1 ? 2 : 1;
            for (size_t k = 0; k < escaped; ++k)
                append_escaped(shown, static_cast<unsigned char>(text[i + k]));
            i += escaped;
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    return shown;
}

void say_before_start(const std::string& sentence)
{
    // The newline is added after the escaping, which would otherwise show it as \x0A.
    std::string line = "velkorn: " + shown_safely(sentence) + "\n";
    write_all(STDERR_FILENO, line.data(), line.size());
}

void refuse_to_start(const std::string& sentence)
{
    say_before_start(sentence);
    std::exit(1);
}

std::string shortage_named(int error)
{
    switch (error) {
    case EMFILE:
        return "the program has run out of file descriptors (ulimit -n sets how many it may have open)";
    case ENFILE:
        return "the system has run out of file descriptors (every process's open files together)";
    case ENOMEM:
        return "the system has run out of memory";
    case EAGAIN:
        return "no more processes may be started (ulimit -u sets how many a user may have)";
    default:
        return "";
    }
}
