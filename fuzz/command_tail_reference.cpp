/*
 * Turns a raw command tail into arguments and answers what wildcard expansion asks of each:
 * whether it holds a wildcard and where its directory part ends. The three public functions first
 * mark the second bytes of pairs, so a blank, quote, wildcard or separator value inside a pair
 * stays ordinary text. No state is kept between calls.
 */
#include "fuzz/command_tail_reference.h"

namespace {

constexpr size_t tail_capacity = 127;

bool lead_byte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Marks which bytes of text are second bytes of pairs: the byte after a lead
// byte, whatever it is.
std::vector<bool> second_bytes(const std::string& text)
{
    std::vector<bool> second(text.size(), false);
    // A marked byte cannot lead a pair itself: 81 81 40 marks only the middle byte. A lead byte at
    // the very end marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (!second[i] && lead_byte(static_cast<unsigned char>(text[i])))
            second[i + 1] = true;
    return second;
}

}  // namespace

std::vector<reference_argument> reference_split(const std::string& whole)
{
    std::string tail = whole.substr(0, tail_capacity);
    std::vector<bool> second = second_bytes(tail);
    enum { between, plain, quoted } state = between;
    std::vector<reference_argument> out;
    auto end_argument = [&] { state = between; };
    for (size_t i = 0; i < tail.size(); ++i) {
        char ch = tail[i];
        bool is_second = second[i];
        bool blank = !is_second && (ch == ' ' || ch == '\t');
        bool cr = !is_second && ch == '\r';
        bool quote = !is_second && ch == '"';
        bool escaped_quote = !is_second && ch == '\\' && i + 1 < tail.size() && tail[i + 1] == '"';
        if (state == between) {
            if (blank || cr)
                continue;
            // Added as soon as it starts, so "" still gives an empty argument.
            out.push_back({"", true});
            if (quote) {
                out.back().may_expand = false;
                state = quoted;
                continue;
            }
            state = plain;
        }
        reference_argument& argument = out.back();
        if (escaped_quote) {
            argument.bytes += '"';
            argument.may_expand = false;
            ++i;
        } else if (quote || cr || (state == plain && blank)) {
            // A quote inside a plain argument ends it too: ab"c d" gives ab, c and d, while "c d"
            // gives one argument. A CR ends even a quoted one.
            end_argument();
        } else {
            argument.bytes += ch;
        }
    }
    return out;
}

bool reference_has_wildcard(const std::string& argument)
{
    std::vector<bool> second = second_bytes(argument);
    for (size_t i = 0; i < argument.size(); ++i)
        if (!second[i] && (argument[i] == '*' || argument[i] == '?'))
            return true;
    return false;
}

size_t reference_directory_length(const std::string& argument)
{
    std::vector<bool> second = second_bytes(argument);
    size_t length = 0;
    for (size_t i = 0; i < argument.size(); ++i) {
        char ch = argument[i];
        if (!second[i] && (ch == '/' || ch == ':' || ch == '\\'))
            length = i + 1;
    }
    // A:\X\*.TXT gives 5; with no separator the directory part is empty.
    return length;
}
