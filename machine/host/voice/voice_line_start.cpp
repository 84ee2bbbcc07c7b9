// Reading a line's first word as a layout sign. Only what a page shows at a
// line's start counts here; whether the line goes on the sentence before it is
// the splitter's to judge, with the indent and the line before.
#include "machine/host/voice/voice_line_start.h"

#include <string>

#include "machine/common/sjis.h"

namespace {

// A word longer than this is no marker, and wider than any line's room (the
// display shows it at once: holding it only puts off the cut before it).
constexpr size_t longest_held = 48;

bool is_ascii(const held_character& c)
{
    return c.count == 1 && c.bytes[0] < 0x80;
}

unsigned code_of(const held_character& c)
{
    return c.count == 2 ? static_cast<unsigned>(c.bytes[0]) << 8 | c.bytes[1] : c.bytes[0];
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter_or_digit(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_japanese_bullet(unsigned code)
{
    switch (code) {
    case 0x8145:  // ・
    case 0x819B:  // ○
    case 0x819C:  // ●
    case 0x819E:  // ◇
    case 0x819F:  // ◆
    case 0x81A0:  // □
    case 0x81A1:  // ■
        return true;
    default:
        return false;
    }
}

bool is_circled_number(unsigned code)
{
    return code >= 0x8740 && code <= 0x8753;  // ① to ⑳
}

bool all_digits(const std::string& t)
{
    for (char c : t)
        if (!is_digit(c))
            return false;
    return !t.empty();
}

// 1. 1.2. 3.1.10. A.1. 1): up to three digits a number (a year or a version is
// no item), a capital letter for the first of several numbers, a point or a
// round bracket last.
bool is_number_marker(const std::string& t)
{
    if (t.size() < 2)
        return false;
    if (t.back() == ')')
        return t.size() <= 4 && all_digits(t.substr(0, t.size() - 1));
    if (t.back() != '.')
        return false;
    size_t fields = 0;
    for (size_t from = 0; from < t.size(); ++fields) {
        size_t point = t.find('.', from);
        std::string field = t.substr(from, point - from);
        bool number = field.size() <= 3 && all_digits(field);
        bool letter = fields == 0 && field.size() == 1 && field[0] >= 'A' && field[0] <= 'Z';
        if (!number && !letter)
            return false;
        from = point + 1;
    }
    return fields > 1 || !(t[0] >= 'A' && t[0] <= 'Z');
}

// (1) (12): the same number in round brackets.
bool is_bracketed_number(const std::string& t)
{
    if (t.size() < 3 || t.size() > 5 || t.front() != '(' || t.back() != ')')
        return false;
    for (size_t i = 1; i + 1 < t.size(); ++i)
        if (!is_digit(t[i]))
            return false;
    return true;
}

bool is_option(const std::string& t)
{
    if (t.size() < 2 || t[0] != '-')
        return false;
    if (is_letter_or_digit(t[1]))
        return true;
    return t[1] == '-' && t.size() > 2 && is_letter_or_digit(t[2]);
}

bool is_rule(const std::string& t)
{
    if (t.size() < 3)
        return false;
    bool line = false;
    for (char c : t) {
        if (!is_rule_sign(static_cast<byte>(c)))
            return false;
        line = line || c == '-' || c == '=';
    }
    return line;
}

// The ASCII word the line begins with, up to a blank or another script.
std::string first_ascii_word(const std::vector<held_character>& held, size_t& end)
{
    std::string t;
    for (end = 0; end < held.size() && is_ascii(held[end]) && !held[end].blank; ++end)
        t.push_back(static_cast<char>(held[end].bytes[0]));
    return t;
}

size_t blanks_from(const std::vector<held_character>& held, size_t from)
{
    size_t n = 0;
    while (from + n < held.size() && held[from + n].blank)
        ++n;
    return n;
}

size_t columns_of(const held_character& c)
{
    return c.count == 2 ? static_cast<size_t>(sjis_pair_columns(c.bytes[0], c.bytes[1])) : 1;
}

}  // namespace

bool is_rule_sign(byte b)
{
    return b == '+' || b == '-' || b == '=' || b == '|';
}

bool line_start_settled(const std::vector<held_character>& held)
{
    if (held.empty())
        return false;
    if (held.size() >= longest_held)
        return true;
    if (!is_ascii(held[0]))
        return !is_japanese_bullet(code_of(held[0])) || held.size() >= 2;
    for (const held_character& c : held)
        if (c.blank || !is_ascii(c))
            return true;
    return false;
}

line_start read_line_start(const std::vector<held_character>& held)
{
    line_start start;
    if (held.empty())
        return start;
    start.first = held[0].bytes[0];
    if (!is_ascii(held[0])) {
        unsigned code = code_of(held[0]);
        start.word_columns = columns_of(held[0]);
        size_t blanks = blanks_from(held, 1);
        if (is_japanese_bullet(code) && blanks > 0) {
            start.mark = line_mark::bullet;
            start.marker_characters = 1 + blanks;
        } else if (is_circled_number(code)) {
            start.mark = line_mark::number;
            start.marker_characters = 1;
        }
        return start;
    }
    start.first_latin = true;
    size_t end = 0;
    std::string t = first_ascii_word(held, end);
    start.word_columns = t.size();
    size_t blanks = blanks_from(held, end);
    bool word_ends = end < held.size();  // a blank or another script follows
    if (is_rule(t)) {
        start.mark = line_mark::rule;
    } else if (t[0] == '|') {
        start.mark = line_mark::table;
    } else if (blanks > 0 && (t == "*" || t == "-" || t == "+" || t == "o")) {
        start.mark = line_mark::bullet;
        start.marker_characters = 1 + blanks;
    } else if (blanks > 0 && (t == "$" || t == "#" || t == "%")) {
        start.mark = line_mark::prompt;
    } else if (is_option(t)) {
        start.mark = line_mark::option;
    } else if (word_ends && (is_number_marker(t) || is_bracketed_number(t))) {
        start.mark = line_mark::number;
        start.marker_characters = t.size();
    }
    return start;
}
