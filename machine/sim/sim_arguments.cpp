// The argument vector as MS-DOS start-up builds it from the raw command tail:
// blanks between arguments, double quotes, backslash-quote, and wildcards
// searched on the drive.
#include "machine/common/sjis.h"
#include "machine/sim/sim_state.h"

namespace {

// Splits a raw command tail into arguments, expands wildcards through sim_search and keeps a
// zero-terminated copy of each result. sim_build_arguments scans the tail and passes each argument
// to add_argument, which adds it as it stands or as the names found. argument_vector hands out
// pointers into the kept copies, so they hold only until the next build.
constexpr size_t longest_tail = 127;
const char* const program_path = "A:\\VELKORN.EXE";

std::vector<std::vector<byte>> storage;
std::vector<byte*> pointers;

bool separator(byte b)
{
    return b == ' ' || b == '\t' || b == '\r';
}

bool has_wildcard(const std::string& argument)
{
    for (size_t i = 0; i < argument.size(); ++i) {
        byte b = static_cast<byte>(argument[i]);
        if (sjis_lead(b))
            ++i;
        else if (b == '*' || b == '?')
            return true;
    }
    return false;
}

// Length of the directory part: up to and including the last "/", ":" or a
// backslash that is not a second byte.
size_t directory_length(const std::string& pattern)
{
    // A:\DIR\*.TXT gives 7, which leaves *.TXT to search for; a plain *.TXT gives 0.
    size_t length = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        byte b = static_cast<byte>(pattern[i]);
        if (sjis_lead(b))
            ++i;
        else if (b == '/' || b == ':' || b == '\\')
            length = i + 1;
    }
    return length;
}

void add_argument(std::vector<std::string>& out, std::string argument, bool may_expand)
{
    // The names found replace the pattern, each with the directory part put back in front; a
    // pattern that finds nothing stays as a literal argument.
    if (may_expand && has_wildcard(argument)) {
        size_t split = directory_length(argument);
        std::string directory = argument.substr(0, split);
        std::vector<std::string> names = sim_search(directory, std::string_view(argument).substr(split));
        if (!names.empty()) {
            for (const std::string& name : names)
                out.push_back(directory + name);
            return;
        }
    }
    out.push_back(std::move(argument));
}

}  // namespace

std::vector<std::string> sim_build_arguments(std::string_view command_tail)
{
    std::string_view tail = command_tail.substr(0, longest_tail);
    std::vector<std::string> out{program_path};
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<byte>(tail[k]); };
    // A backslash escapes only right before a quote, so those in a path stay ordinary bytes.
    auto escaped_quote = [&](size_t k) { return at(k) == '\\' && k + 1 < tail.size() && at(k + 1) == '"'; };
    while (i < tail.size()) {
        if (separator(at(i))) {
            ++i;
            continue;
        }
        std::string argument;
        bool quoted = at(i) == '"';
        bool may_expand = !quoted;
        if (quoted)
            ++i;
        while (i < tail.size()) {
            byte b = at(i);
            if (sjis_lead(b) && i + 1 < tail.size()) {
                // The byte after a lead byte is its second byte: never a quote, blank or escape.
                argument += tail.substr(i, 2);
                i += 2;
            } else if (escaped_quote(i)) {
                argument.push_back('"');
                may_expand = false;
                i += 2;
            } else if (b == '"') {
                // A quote ends the argument with no blank needed after it: "a b"c gives a b and c,
                // and "" gives an empty argument.
                ++i;
                break;
            } else if (b == '\r' || (!quoted && separator(b))) {
                break;
            } else {
                argument.push_back(static_cast<char>(b));
                ++i;
            }
        }
        add_argument(out, std::move(argument), may_expand);
    }

    storage.clear();
    pointers.clear();
    for (const std::string& a : out) {
        storage.emplace_back(a.begin(), a.end());
        // The closing zero goes in before any pointer is taken, since appending it may move the
        // bytes.
        storage.back().push_back(0);
    }
    for (auto& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return out;
}

void argument_vector(int& count, byte**& args)
{
    // Empty only before the first build: each build leaves at least the program path and the
    // closing null, which count leaves out.
    if (pointers.empty())
        sim_build_arguments("");
    count = static_cast<int>(pointers.size()) - 1;
    args = pointers.data();
}
