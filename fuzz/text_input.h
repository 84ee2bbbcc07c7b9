// The fuzzers' text files: the input's bytes behind a descriptor.
#pragma once

#include <cstddef>

#include "machine/machine.h"

// A descriptor open for reading at offset 0 that yields exactly these bytes: a
// pipe filled beforehand when as_pipe and they fit its buffer, else a memory
// file. Aborts when the system refuses either.
int file_with(const byte* data, size_t length, bool as_pipe);
