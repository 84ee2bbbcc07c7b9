// The few rules of plain text the voice's word lists share: their words are
// ASCII where case matters, and their lines are written by hand.
#pragma once

#include <string>

// word with its ASCII capitals in lower case; other bytes as they are.
inline std::string ascii_lower_case(std::string word)
{
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return word;
}

// text without the blanks, tabs and carriage returns around it.
inline std::string trimmed(const std::string& text)
{
    size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos)
        return {};
    size_t to = text.find_last_not_of(" \t\r");
    return text.substr(from, to - from + 1);
}

// Whether text is one or more ASCII letters and nothing else.
inline bool is_ascii_letters(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}
