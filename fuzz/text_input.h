// The fuzzers' text files: the input's bytes behind a descriptor.
#pragma once

#include <cstddef>
#include <vector>

#include "machine/machine.h"

// A descriptor open for reading at offset 0 that yields exactly these bytes: a
// pipe filled beforehand when as_pipe and they fit its buffer, else a memory
// file. Aborts when the system refuses either.
int file_with(const byte* data, size_t length, bool as_pipe);

// What a text file's bytes read as, one by one: up to its first 1Ah, without
// its carriage returns.
template <typename value>
std::vector<value> bytes_as_read(const byte* data, size_t length)
{
    std::vector<value> out;
    for (size_t i = 0; i < length && data[i] != 0x1A; ++i)
        if (data[i] != 0x0D)
            out.push_back(data[i]);
    return out;
}
