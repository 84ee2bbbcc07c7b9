// A plain model of how MS-DOS start-up splits a raw command tail into arguments,
// written from the rules alone, for the command-tail fuzz target.
#pragma once

#include <string>
#include <vector>

struct reference_argument {
    std::string bytes;
    bool may_expand;  // typed outside double quotes and with no backslash-quote
};

// The arguments of the tail (its first 127 bytes), before wildcards are expanded.
std::vector<reference_argument> reference_split(const std::string& tail);
// Whether the argument holds "*" or "?" outside the second bytes of pairs.
bool reference_has_wildcard(const std::string& argument);
// The length of the argument's directory part: up to and including its last "/",
// ":" or backslash, a backslash that is a second byte not counting.
size_t reference_directory_length(const std::string& argument);
