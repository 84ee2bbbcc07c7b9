// The argument vector. The shell has already split, unquoted and expanded the
// command line; its list stands in for the command tail. Each argument is
// converted from the locale's character set to code page 932, the program's
// own, and a file argument is still opened by the bytes the user typed.
#include <string>
#include <vector>

#include "machine/host/command_line/arguments.h"
#include "machine/host/text/encodings.h"
#include "machine/host/text/text_encoding.h"

namespace {

std::vector<std::string> typed;      // the arguments as the shell gave them
std::vector<std::string> converted;  // the same in code page 932
std::vector<std::vector<byte>> handed_out;  // the copies the program gets (and may change)
std::vector<byte*> vector_handed_out;

}  // namespace

void arguments_start(int count, char** values)
{
    typed.clear();
    converted.clear();
    handed_out.clear();
    vector_handed_out.clear();
    bool pass_through = locale_encoding() == encoding_kind::shift_jis;
    for (int i = 0; i < count; ++i) {
        typed.emplace_back(values[i]);
        converted.push_back(pass_through ? typed.back() : locale_to_cp932(typed.back()));
    }
    for (const std::string& argument : converted)
        handed_out.emplace_back(argument.begin(), argument.end());
    for (std::vector<byte>& copy : handed_out) {
        copy.push_back(0);
        vector_handed_out.push_back(copy.data());
    }
    vector_handed_out.push_back(nullptr);
}

void argument_vector(int& count, byte**& args)
{
    count = static_cast<int>(converted.size());
    args = vector_handed_out.data();
}

const char* original_file_name(const byte* name)
{
    // By identity first: two typed names can convert to the same bytes (both
    // with a character that became "?"), and each must open its own file.
    for (size_t i = 1; i < converted.size(); ++i)
        if (vector_handed_out[i] == name)
            return typed[i].c_str();
    const char* wanted = reinterpret_cast<const char*>(name);
    for (size_t i = 1; i < converted.size(); ++i)
        if (converted[i] == wanted)
            return typed[i].c_str();
    return wanted;
}
