// The simulated PC-98's argument vector from a raw command tail, against the
// plain model of the start-up rules: blanks, tabs and CRs between arguments,
// double quotes, backslash-quote, second bytes of pairs that are never taken for
// any of these, and wildcard arguments handed to the directory search with their
// directory part split off. The search answers with up to three names, chosen by
// the input, so both an expansion and an argument that stays as typed occur.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/command_tail_reference.h"
#include "machine/sim/sim_state.h"

namespace {

struct search_call {
    std::string directory;
    std::string name_pattern;
    bool operator==(const search_call&) const = default;
};

byte search_answer;
std::vector<search_call> searches;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

std::vector<std::string> names_found(const std::string& name_pattern)
{
    static const char* const names[] = {"A1.TXT", "A2.TXT", "\x83^.TXT"};  // the last: タ.TXT
    size_t count = (search_answer + name_pattern.size()) % 4;
    return std::vector<std::string>(names, names + count);
}

}  // namespace

std::vector<std::string> sim_search(std::string_view directory, std::string_view name_pattern)
{
    searches.push_back({std::string(directory), std::string(name_pattern)});
    return names_found(std::string(name_pattern));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    search_answer = data[0];
    std::string tail(reinterpret_cast<const char*>(data + 1), size - 1);
    searches.clear();
    std::vector<std::string> built = sim_build_arguments(tail);

    std::vector<std::string> expected = {"A:\\VELKORN.EXE"};
    std::vector<search_call> expected_searches;
    for (const reference_argument& a : reference_split(tail)) {
        if (a.may_expand && reference_has_wildcard(a.bytes)) {
            size_t split = reference_directory_length(a.bytes);
            std::string directory = a.bytes.substr(0, split);
            std::string name = a.bytes.substr(split);
            expected_searches.push_back({directory, name});
            std::vector<std::string> names = names_found(name);
            for (const std::string& n : names)
                expected.push_back(directory + n);
            if (!names.empty())
                continue;
        }
        expected.push_back(a.bytes);
    }
    check(built == expected);
    check(searches == expected_searches);

    // What the program receives: the same list as byte strings, a null entry after
    // the last (an argument holding a NUL byte reads as cut there).
    int count = 0;
    byte** args = nullptr;
    argument_vector(count, args);
    check(count == static_cast<int>(expected.size()));
    check(args[count] == nullptr);
    for (int i = 0; i < count; ++i)
        check(std::strcmp(reinterpret_cast<const char*>(args[i]), expected[static_cast<size_t>(i)].c_str()) == 0);
    return 0;
}
