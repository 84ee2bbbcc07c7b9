// The argument vector. The shell has already split, unquoted and expanded the
// command line; its list stands in for the command tail. Each argument is
// converted from the locale's character set to code page 932, the program's
// own, and a file argument is still opened by the bytes the user typed.
#include <clocale>
#include <cstring>
#include <initializer_list>
#include <cwchar>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <vector>

#include "machine/host/command_line/arguments.h"
#include "machine/host/system/signals.h"
#include "machine/host/text/text_encoding.h"

namespace {

std::vector<std::string> typed;      // the arguments as the shell gave them
std::vector<std::string> converted;  // the same in code page 932
std::vector<std::vector<byte>> handed_out;  // the copies the program gets (and may change)
std::vector<byte*> vector_handed_out;

// One character in code page 932, or "?" where it has none.
void append_cp932(iconv_t to_cp932, char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
                  static_cast<char>(c >> 24 & 0xFF)};
    char bytes[8];
    char* in_p = in;
    char* out_p = bytes;
    size_t in_left = sizeof in;
    size_t out_left = sizeof bytes;
    iconv(to_cp932, nullptr, nullptr, nullptr, nullptr);
    if (to_cp932 == reinterpret_cast<iconv_t>(-1) ||
        iconv(to_cp932, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
        out_p == bytes) {
        out.push_back('?');
        return;
    }
    out.append(bytes, static_cast<size_t>(out_p - bytes));
}

std::string to_cp932(const std::string& text, locale_t decoding, iconv_t to_cp932_table)
{
    std::string out;
    locale_t previous = uselocale(decoding);
    mbstate_t state{};
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c;
        size_t n = mbrtowc(&c, text.data() + i, text.size() - i, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            // A byte that is no character of the locale's set.
            out.push_back('?');
            state = mbstate_t{};
            ++i;
            continue;
        }
        append_cp932(to_cp932_table, static_cast<char32_t>(c), out);
        i += n == 0 ? 1 : n;
    }
    uselocale(previous);
    return out;
}

}  // namespace

void arguments_start(int count, char** values)
{
    typed.clear();
    converted.clear();
    handed_out.clear();
    vector_handed_out.clear();
    const char* codeset = nl_langinfo(CODESET);
    bool pass_through = names_shift_jis(codeset);
    // The C and POSIX locales count as UTF-8: that is what a terminal sends today.
    bool ascii_locale = std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    locale_t decoding = ascii_locale ? newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)
                                     : duplocale(LC_GLOBAL_LOCALE);
    iconv_t table = iconv_open("CP932", "UTF-32LE");
    for (int i = 0; i < count; ++i) {
        typed.emplace_back(values[i]);
        if (pass_through || decoding == nullptr)
            converted.push_back(typed.back());
        else
            converted.push_back(to_cp932(typed.back(), decoding, table));
        // As the files are: a pattern typed with 髙 matches the 髙 of a text.
        if (!pass_through)
            use_pc98_rows(reinterpret_cast<byte*>(converted.back().data()), converted.back().size());
    }
    if (table != reinterpret_cast<iconv_t>(-1))
        iconv_close(table);
    if (decoding != nullptr)
        freelocale(decoding);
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
